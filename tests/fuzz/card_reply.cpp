// A prepaid card payment as the player makes it: the card number and password typed into the
// card form (pieces one and two of the input, the next byte picks the card type), the order
// accepted, and the rest of the input as the payment server's reply to the card request.
// Whatever is typed, a card request that reaches the server carries exactly the six pairs of the
// card text, with the number and password as typed: typed text never adds or changes a pair.
// Bits 4 and 5 of the card type byte pick how the reply travels (see replyAsSent).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "payment/PayParams.h"
#include "payment/screens/GamecardContent.h"
#include "platform/crypto/Aes128.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Md5.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/PaymentFuzzEnv.h"

namespace {

// The card text as the server recovers it, with its own key derivation.
std::string serverDecrypt(const std::string& body, const std::string& userId) {
    const std::string prefix = "orderid=";
    const auto data = body.find("&data=");
    fuzzsupport::check(body.rfind(prefix, 0) == 0 && data != std::string::npos,
                       "card request body: " + body);
    const std::string orderId = body.substr(prefix.size(), data - prefix.size());
    const std::string key = crypto::Md5::hexDigest(orderId + userId).substr(8, 16);
    auto cipher = crypto::Base64::decode(body.substr(data + 6));
    fuzzsupport::check(cipher.has_value(), "the card data is base64");
    auto plain = crypto::Aes128::decrypt(*cipher, key);
    fuzzsupport::check(plain.has_value(), "the card data decrypts with the order's key");
    return *plain;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& env = fuzzsupport::PaymentFuzzEnv::get();
    fuzzsupport::InputReader input(data, size);
    const std::string number(input.piece());
    const std::string password(input.piece());
    const uint8_t choice = input.byte();
    const int cardType = 1 + choice % 16;
    const int actType = (choice & 0x80) ? 5 : 6;
    env.peer().clearRequests();
    env.peer().setOrderReply(testsupport::PaymentServerPeer::successReply(actType, "o1"));
    env.peer().setCardReply(fuzzsupport::replyAsSent(std::string(input.rest()), (choice >> 4) & 3));

    auto holder = std::make_shared<ui::ViewController>();
    auto navigation = ui::NavigationController::create(holder);
    env.root()->presentViewController(navigation, false);
    auto form = GamecardContent::viewWithNib("GamecardContent");
    fuzzsupport::check(form != nullptr, "the card form loads");
    auto bag = makePayBag();
    (*bag)[kPARAM_PRICE] = foundation::Value("6");
    (*bag)[kPARAM_USERID] = foundation::Value("u1");
    (*bag)[kPARAM_VIEWCTRL] = controllerValue(navigation);
    form->setActType(actType);
    form->setParamInfo(bag);
    form->setType(cardType);
    form->setFrame({0, 0, 480, 300});
    holder->view()->addSubview(form);

    form->cardNumField->setText(number);
    form->cardSecField->setText(password);
    form->btnBuyClicked(nullptr);
    foundation::RunLoop::main().runFor(foundation::seconds(0.5));

    for (const auto& request : env.peer().cardRequests()) {
        const auto pairs = split(serverDecrypt(request.body, "u1"), '&');
        static const char* keys[] = {"userid",   "orderid",   "detailid",
                                     "paymoney", "paycardno", "paycardpwd"};
        fuzzsupport::check(pairs.size() == 6,
                           "the card text holds six pairs, not " + std::to_string(pairs.size()));
        for (size_t i = 0; i < 6; ++i) {
            fuzzsupport::check(pairs[i].rfind(std::string(keys[i]) + "=", 0) == 0 &&
                                   split(pairs[i], '=').size() == 2,
                               "pair " + std::to_string(i) + " is " + pairs[i]);
        }
        fuzzsupport::check(
            pairs[4] == "paycardno=" + number && pairs[5] == "paycardpwd=" + password,
            "the card travels as typed");
    }

    env.root()->dismissViewControllerAnimated(false);
    env.settle();
    return 0;
}
