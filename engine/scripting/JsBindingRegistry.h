#pragma once
// The bindings' bookkeeping for one VM: proxies pairing native objects and script objects (both
// ways) and the type map from a native class's run-time type name to its script class.

#include <jsapi.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace cocos2d {

// A script object paired with a native object. The proxy keeps the script object alive (a
// root, named or not) until the proxy is removed or the VM is cleaned up.
struct js_proxy_t {
    void* ptr = nullptr;
    uint64_t id = 0;
    std::string rootName;  // empty: unnamed root
    std::unique_ptr<JS::PersistentRootedObject> obj;
    // What the pairing and its native object hold outside the script heap, counted toward the
    // VM's heap limit while the pairing lasts.
    size_t nativeBytes = 0;
};

// A script class registered for a native class.
struct js_type_class_t {
    const JSClass* jsclass = nullptr;
    std::unique_ptr<JS::PersistentRootedObject> proto;
    std::unique_ptr<JS::PersistentRootedObject> parentProto;
};

class JsBindingRegistry {
public:
    // Objects of registered classes keep their proxy's id in this reserved slot, so the pairing
    // survives the collector moving objects. Classes need JSCLASS_HAS_RESERVED_SLOTS(1) or more.
    static constexpr size_t kProxySlot = 0;

    // Pairs the two; the script object must be of a class in the type map. A native pointer
    // already paired is paired anew (its old proxy is dropped). Null on bad input. The pairing's
    // own bookkeeping and nativeBytes (what the native object holds) count as memory the script
    // object owns, so scripts that make native objects meet the heap limit like any other.
    js_proxy_t* newProxy(JSContext* cx, void* native, JS::HandleObject obj,
                         const char* rootName = nullptr, size_t nativeBytes = 0);
    js_proxy_t* nativeProxy(void* native) const;
    js_proxy_t* jsProxy(JSObject* obj) const;
    void removeProxy(js_proxy_t* proxy);
    size_t proxyCount() const { return byNative_.size(); }

    // Adds the entry only when the type map has none under the name; answers the entry kept.
    js_type_class_t* registerType(JSContext* cx, const std::string& typeName,
                                  const JSClass* jsclass, JS::HandleObject proto,
                                  JS::HandleObject parentProto);
    js_type_class_t* findType(const std::string& typeName) const;
    size_t typeCount() const { return types_.size(); }

    // Drops everything (the VM goes away).
    void clear();

private:
    std::map<void*, std::unique_ptr<js_proxy_t>> byNative_;
    std::map<uint64_t, js_proxy_t*> byId_;
    std::map<std::string, std::unique_ptr<js_type_class_t>> types_;
    std::set<const JSClass*> classes_;
    uint64_t nextId_ = 1;
};

}  // namespace cocos2d
