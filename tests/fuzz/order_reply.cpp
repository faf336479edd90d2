// The payment server's order reply, from the wire through the whole hand-off: the first byte
// picks the pay type (1 to 7, and one outside) and, in its top bits, how the body travels (as
// it stands, under a length beyond the reply limit, or sent over and over without end); the
// rest is the reply body the server sends. Accepted orders go on to their channel as in a real
// payment; prepaid cards get a fixed card reply.
#include <cstdint>
#include <string>

#include "payment/PayParams.h"
#include "payment/ThirdPartPayMgr.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/PaymentFuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& env = fuzzsupport::PaymentFuzzEnv::get();
    fuzzsupport::InputReader input(data, size);
    const uint8_t choice = input.byte();
    const int payType = choice % 8;  // 0 stands for a type no channel takes
    env.peer().setOrderReply(fuzzsupport::replyAsSent(std::string(input.rest()), choice >> 6));
    env.peer().setCardReply(R"({"status":"success","msg":"ok"})");

    auto bag = makePayBag();
    (*bag)[kPARAM_PRODUCTNAME] = foundation::Value("元宝礼包");
    (*bag)[kPARAM_PRICE] = foundation::Value("6");
    (*bag)[kPARAM_USERID] = foundation::Value("u1");
    (*bag)[kPARAM_ORDER_PARAM] = foundation::Value("");
    (*bag)[kPARAM_CHANNEL] = foundation::Value(4);
    (*bag)[kPARAM_CARDNUM] = foundation::Value("9876543210987654");
    (*bag)[kPARAM_CARDPASS] = foundation::Value("1234567890123456");
    ThirdPartPayMgr::getInstance()->payWithParam(bag, payType);
    env.settle();
    return 0;
}
