#pragma once
// Keys and helpers of the payment parameter bag, shared by the core, the channels and the
// screens. The bag is one dictionary object passed by reference (`PayBag`): the start screen,
// the card screens and the core all see the same one.

#include <memory>
#include <string>

#include "payment/ControllerRef.h"
#include "platform/foundation/Value.h"

using PayBag = std::shared_ptr<foundation::ValueDict>;

inline PayBag makePayBag() { return std::make_shared<foundation::ValueDict>(); }

// List of pay-type numbers (Value list of ints).
inline constexpr const char* kPARAM_PAYTYPES = "kPARAM_PAYTYPES";
inline constexpr const char* kPARAM_PRODUCTNAME = "kPARAM_PRODUCTNAME";
// The script's price text; in the card form's copy a number (whole yuan).
inline constexpr const char* kPARAM_PRICE = "kPARAM_PRICE";
inline constexpr const char* kPARAM_USERID = "kPARAM_USERID";
// The payment navigation controller, stored with controllerValue() (see ControllerRef.h).
inline constexpr const char* kPARAM_VIEWCTRL = "kPARAM_VIEWCTRL";
inline constexpr const char* kPARAM_ORDER_PARAM = "kPARAM_ORDER_PARAM";
// Card type 1 to 16 (a number).
inline constexpr const char* kPARAM_CHANNEL = "kPARAM_CHANNEL";
inline constexpr const char* kPARAM_CARDNUM = "kPARAM_CARDNUM";
inline constexpr const char* kPARAM_CARDPASS = "kPARAM_CARDPASS";
inline constexpr const char* kPARAM_ORDERID = "kPARAM_ORDERID";
inline constexpr const char* kPARAM_PRODUCTDES = "kPARAM_PRODUCTDES";
inline constexpr const char* kPARAM_NOTIURL = "kPARAM_NOTIURL";
inline constexpr const char* kPARAM_PREPAYID = "kPARAM_PREPAYID";
inline constexpr const char* kPARAM_NONCESTR = "kPARAM_NONCESTR";
inline constexpr const char* kPARAM_TIMESTAMP = "kPARAM_TIMESTAMP";
inline constexpr const char* kPARAM_PACKAGE = "kPARAM_PACKAGE";
inline constexpr const char* kPARAM_PARTNERID = "kPARAM_PARTNERID";
inline constexpr const char* kPARAM_SIGN = "kPARAM_SIGN";
inline constexpr const char* kPARAM_UNIONPAYTN = "kPARAM_UNIONPAYTN";
inline constexpr const char* kPARAM_WEB_URL = "kPARAM_WEB_URL";

// The in-game currency: the order subject every channel sees.
inline constexpr const char* kPAY_CURRENCY_NAME = "银两";

// Pay types (0 means none).
enum PayType : int {
    kPAYTYPE_NONE = 0,
    kPAYTYPE_ALIPAY = 1,
    kPAYTYPE_WECHAT = 2,
    kPAYTYPE_UNIONPAY = 3,
    kPAYTYPE_MO9 = 4,
    kPAYTYPE_PHONECARD = 5,
    kPAYTYPE_GAMECARD = 6,
    kPAYTYPE_YIBAO = 7,
};

// Outcome codes of a payment.
enum PayEndCode : int {
    kPAYEND_SUCCESS = 0,
    kPAYEND_NOT_INSTALLED = 1,
    kPAYEND_CANCEL = 2,
    kPAYEND_ERROR = -1,
    kPAYEND_CLOSED = 0xffff,
};
