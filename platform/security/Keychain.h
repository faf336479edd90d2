#pragma once
// Stands for the platform keychain, generic-password items only, kept in one file of the
// sandbox (mode 0600); leaves out password data, access groups, accessibility and other classes.

#include <optional>
#include <string>
#include <vector>

#include "platform/security/KeychainItem.h"

namespace security {

class Keychain {
public:
    explicit Keychain(std::string path);
    // The keychain of the current sandbox: Library/Keychain/keychain.json.
    static Keychain standard();
    const std::string& path() const { return path_; }

    // The item of the account; none when there is none or the store cannot be read.
    std::optional<KeychainItem> find(const std::string& account) const;
    // Adds an item; false when an item of the account exists or the store does not accept it.
    bool add(const KeychainItem& item);
    // Sets the generic attribute of the account's item; false when there is no such item or
    // the store does not accept it.
    bool update(const std::string& account, const std::optional<std::string>& generic);

    // The string store keyed by account: the text of the generic attribute, none when there is
    // no item or it has no generic attribute.
    std::optional<std::string> stringForKey(const std::string& key) const;
    // Updates the item of the key when there is one, otherwise adds one; answers whether the
    // store accepted it.
    bool setString(const std::string& text, const std::string& key);

private:
    // The stored items; none (logged) when the file exists but cannot be read or understood,
    // in which case nothing is written over it.
    std::optional<std::vector<KeychainItem>> load() const;
    bool save(const std::vector<KeychainItem>& items) const;

    std::string path_;
};

}  // namespace security
