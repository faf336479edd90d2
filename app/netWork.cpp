/*
 * Answers two script questions through the reflection bridge. The first is the reachability status
 * of a configured probe host, looked up afresh on each call. The second is an identifier read from
 * the keychain or, when none is usable, taken from the device and stored.
 */
#include "app/netWork.h"

#include "engine/scripting/ReflectionBridge.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/net/Reachability.h"
#include "platform/security/DeviceIdentifier.h"
#include "platform/security/Keychain.h"

int netWork::getCurrentNetworkStatus() {
    // The probe host comes from settings, so changing it needs no code change.
    auto host = foundation::Settings::instance().string("reachabilityProbeHost");
    auto status = net::Reachability::reachabilityWithHostName(host).currentReachabilityStatus();
    foundation::Log::format("*******************%lu", static_cast<unsigned long>(status));
    return static_cast<int>(status);
}

std::string netWork::AccessToUniqueIdentification() {
    auto keychain = security::Keychain::standard();
    // An absent entry and a stored empty string both become "", and both lead to a fresh device
    // identifier.
    std::string identifier = keychain.intactStringForKey(kIdentifierAccount).value_or("");
    if (identifier.empty()) {
        identifier = security::DeviceIdentifier::standard().value();
        // A failed store is only logged; the identifier is still returned.
        bool stored = keychain.setString(identifier, kIdentifierAccount);
        foundation::Log::format("存入钥匙串%d", stored ? 1 : 0);
    }
    foundation::Log::format("存入钥匙串%s", identifier.c_str());
    return identifier;
}

void netWork::registerClassMethods() {
    using Result = cocos2d::ReflectionBridge::Result;
    auto& bridge = cocos2d::ReflectionBridge::instance();
    bridge.registerClassMethod("netWork", "getCurrentNetworkStatus", [](const auto&) {
        return Result::integer(getCurrentNetworkStatus());
    });
    bridge.registerClassMethod("netWork", "AccessToUniqueIdentification", [](const auto&) {
        return Result::object(foundation::Value(AccessToUniqueIdentification()));
    });
}
