#pragma once
// Set-up for the wallet, messenger and bank-card channel tests: the payment core fixture, an
// application delegate that hands opened URLs to the payment entry as the app shell does, the
// three client stand-ins reset, a wallet key made for this run, and a record of pay ends.

#include <openssl/evp.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "payment/purchasesdk.h"
#include "platform/crypto/Base64.h"
#include "sdk/bankcard/BankCardPlugin.h"
#include "sdk/messenger/MessengerApi.h"
#include "sdk/wallet/WalletClient.h"
#include "tests/payment_core/PaymentCoreFixture.h"

namespace wallettest {

inline const std::string kSuccessText = "支付成功。若游戏币未及时到账，请稍候重新登入银行查看。";
inline const std::string kErrorText = "支付出错。";
inline const std::string kCancelText = "用户取消支付。";
inline const std::string kNotInstalledText = "请先安装微信。";

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// One 1024-bit key for the whole program, as the product's key is; made at run time.
EVP_PKEY* testKey();
// Its PKCS#8 DER in base64 on one line, the form the setting takes.
const std::string& testKeyText();
// Whether `signature` (raw bytes) is a SHA1withRSA signature of `text` by the test key.
bool verifiesWithTestKey(const std::string& text, const std::string& signature);

// Hands opened URLs to the payment entry, as the application delegate does.
class UrlForwardingDelegate : public ui::ApplicationDelegate {
public:
    std::optional<bool> openURL(ui::Application&, const std::string& url, const std::string&,
                                const foundation::Value&) override {
        purchasesdk::handleUrlCallback(url);
        return true;
    }
};

class WalletChannelTest : public paytest::PaymentCoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Presents a stand-in centre and runs an accepted order of `type` through the core.
    std::shared_ptr<ui::NavigationController> startPayment(int type,
                                                           const std::string& orderId = "o1");
    // Runs the loop long enough for an app switch back and the dismissal animations.
    void settle() { advance(1.0); }

    std::vector<std::pair<int, std::string>> payEnds;
    std::shared_ptr<UrlForwardingDelegate> delegate;
};

}  // namespace wallettest
