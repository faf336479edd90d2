/*
 * Supplies the wallet tests' RSA key and the WalletChannelTest setup. The key is generated once,
 * exported as Base64 PKCS#8 and stored as the walletPrivateKey secret in SetUp, so the signed
 * order text can be checked with verifiesWithTestKey. SetUp also resets the three outside-app
 * services, installs the URL-forwarding delegate and records every pay end in payEnds.
 */
#include "tests/payment_wallet/WalletFixture.h"

#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace wallettest {

EVP_PKEY* testKey() {
    // Generated once per process; a 1024-bit key gives 128-byte signatures, whose Base64 ends in
    // one =.
    static Key key(EVP_RSA_gen(1024), &EVP_PKEY_free);
    return key.get();
}

const std::string& testKeyText() {
    // DER-encodes the key as PKCS#8, then Base64-encodes the bytes; computed once and reused.
    static const std::string text = [] {
        std::unique_ptr<PKCS8_PRIV_KEY_INFO, decltype(&PKCS8_PRIV_KEY_INFO_free)> info(
            EVP_PKEY2PKCS8(testKey()), &PKCS8_PRIV_KEY_INFO_free);
        unsigned char* der = nullptr;
        const int length = i2d_PKCS8_PRIV_KEY_INFO(info.get(), &der);
        std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(length));
        OPENSSL_free(der);
        return crypto::Base64::encode(bytes);
    }();
    return text;
}

bool verifiesWithTestKey(const std::string& text, const std::string& signature) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // RSA with SHA-1; a failure in either init or verification yields false.
    return EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha1(), nullptr, testKey()) == 1 &&
           EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), reinterpret_cast<const unsigned char*>(text.data()),
                            text.size()) == 1;
}

// Base setup runs first, then the services are reset so none keeps state from another test. The
// secret is stored before any payment needs to sign.
void WalletChannelTest::SetUp() {
    PaymentCoreTest::SetUp();
    wallet::WalletClient::defaultService().reset();
    messenger::MessengerApi::shared().reset();
    bankcard::BankCardPlugin::shared().reset();
    foundation::Settings::instance().setSecret("walletPrivateKey", testKeyText());
    delegate = std::make_shared<UrlForwardingDelegate>();
    ui::Application::shared().setDelegate(delegate);
    storePeerPrefix();
    ThirdPartPayMgr::setPayEndCallback(
        [this](int code, const std::string& msg) { payEnds.emplace_back(code, msg); });
}

void WalletChannelTest::TearDown() {
    wallet::WalletClient::defaultService().reset();
    messenger::MessengerApi::shared().reset();
    bankcard::BankCardPlugin::shared().reset();
    PaymentCoreTest::TearDown();
}

// Presents the centre and makes the server peer answer with a success reply for this type and
// order id. It then starts the payment with the centre's bag and returns the centre for checks on
// what it presents.
std::shared_ptr<ui::NavigationController> WalletChannelTest::startPayment(
    int type, const std::string& orderId) {
    auto centre = presentCentre();
    peer.setOrderReply(testsupport::PaymentServerPeer::successReply(type, orderId));
    ThirdPartPayMgr::getInstance()->payWithParam(bag(centre), type);
    return centre;
}

}  // namespace wallettest
