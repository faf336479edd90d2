#pragma once
// The scripts' questions about the device: the network status, worked out afresh at every call,
// and an identifier that stays the same across launches, kept in the keychain.

#include <string>

class netWork {
public:
    // The keychain account whose generic attribute holds the identifier.
    static constexpr const char* kIdentifierAccount = "com.kd.orvatvellimor";

    // 0 not reachable, 1 cellular, 4 otherwise; the host of the reachabilityProbeHost setting
    // stands for the internet. Any failure to learn it reads as 0.
    static int getCurrentNetworkStatus();
    // The stored identifier; on the first call (or while the stored text is empty, or damaged:
    // it held bytes that were not UTF-8) the device identifier, stored for next time. Returned even
    // when the keychain refuses it.
    static std::string AccessToUniqueIdentification();

    // Puts the two class methods on the reflection bridge under the class name "netWork".
    static void registerClassMethods();

    netWork() = delete;
};
