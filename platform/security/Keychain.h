#pragma once
// Stands for the platform keychain, generic-password items only, kept in one file of the
// sandbox (mode 0600); leaves out password data, access groups, accessibility and other classes.

#include <optional>
#include <set>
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
    // The same, but none (logged) when the item's text held bytes that were not UTF-8 and reads
    // with U+FFFD in their place: for a text that is only of use exactly as it was stored.
    std::optional<std::string> intactStringForKey(const std::string& key) const;
    // Updates the item of the key when there is one, otherwise adds one; answers whether the
    // store accepted it.
    bool setString(const std::string& text, const std::string& key);

private:
    struct Stored {
        std::vector<KeychainItem> items;
        // Accounts of the items whose strings were read with U+FFFD for bytes that were not UTF-8.
        std::set<std::string> repaired;
        // The file as read when some of it was damaged or repaired: kept beside it before the
        // first write replaces it.
        std::optional<std::string> original;
    };

    // Every item that can be read; an item that cannot is left out (logged). None (logged)
    // when the file exists but cannot be read or holds no list of items, in which case nothing
    // is written over it.
    std::optional<Stored> load() const;
    bool save(Stored& stored) const;
    std::optional<KeychainItem> find(const Stored& stored, const std::string& account) const;

    std::string path_;
};

}  // namespace security
