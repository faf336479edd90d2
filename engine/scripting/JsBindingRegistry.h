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

// Who frees the native object of a pairing.
enum class NativeOwner {
    // Someone else: the proxy keeps the script object alive (a root, named or not) until the
    // proxy is removed or the VM is cleaned up.
    Elsewhere,
    // The script object: the proxy holds it weakly, so an object no script reaches is collected,
    // and its class's finaliser (JsBindingRegistry::finalize) ends the pairing and frees the
    // native object.
    ScriptObject,
};

// A script object paired with a native object.
struct js_proxy_t {
    void* ptr = nullptr;
    uint64_t id = 0;
    std::string rootName;  // empty: unnamed root (or none, for an object that owns its native)
    // What the pairing and its native object hold outside the script heap, counted toward the
    // VM's heap limit while the pairing lasts.
    size_t nativeBytes = 0;
    // Frees the native object; set only for NativeOwner::ScriptObject.
    void (*release)(void*) = nullptr;

    // The script object; null once the collector found it unreachable.
    JSObject* obj() const { return root ? root->get() : weak.get(); }

    std::unique_ptr<JS::PersistentRootedObject> root;  // NativeOwner::Elsewhere
    JS::Heap<JSObject*> weak;                          // NativeOwner::ScriptObject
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
    // Objects that own their native object keep their registry here, for the finaliser, which
    // has no context to find it by. Their classes need two slots and foreground finalisation.
    static constexpr size_t kRegistrySlot = 1;

    JsBindingRegistry() = default;
    JsBindingRegistry(const JsBindingRegistry&) = delete;
    JsBindingRegistry& operator=(const JsBindingRegistry&) = delete;

    // Follows the VM's collections, which move objects and find weakly held ones unreachable.
    // Once, before the first pairing.
    void attach(JSContext* cx);

    // Pairs the two; the script object must be of a class in the type map. A native pointer
    // already paired is paired anew (its old proxy is dropped). Null on bad input. The pairing's
    // own bookkeeping and nativeBytes (what the native object holds) count as memory the script
    // object owns, so scripts that make native objects meet the heap limit like any other.
    // With NativeOwner::ScriptObject the native object is taken over, paired or not: release
    // frees it when the pairing ends, or at once when it cannot be made.
    js_proxy_t* newProxy(JSContext* cx, void* native, JS::HandleObject obj,
                         const char* rootName = nullptr, size_t nativeBytes = 0,
                         NativeOwner owner = NativeOwner::Elsewhere,
                         void (*release)(void*) = nullptr);
    js_proxy_t* nativeProxy(void* native) const;
    js_proxy_t* jsProxy(JSObject* obj) const;
    // Ends the pairing; a native object the script object owned is freed.
    void removeProxy(js_proxy_t* proxy);
    size_t proxyCount() const { return byNative_.size(); }

    // The finaliser of classes whose objects own their native object: ends obj's pairing, takes
    // its memory off the heap count and frees the native object. Runs inside the collector:
    // calls nothing that allocates on the script heap.
    static void finalize(JSObject* obj);

    // Adds the entry only when the type map has none under the name; answers the entry kept.
    js_type_class_t* registerType(JSContext* cx, const std::string& typeName,
                                  const JSClass* jsclass, JS::HandleObject proto,
                                  JS::HandleObject parentProto);
    js_type_class_t* findType(const std::string& typeName) const;
    size_t typeCount() const { return types_.size(); }

    // Drops everything (the VM goes away): native objects that script objects owned are freed.
    void clear();

private:
    std::map<void*, std::unique_ptr<js_proxy_t>> byNative_;
    std::map<uint64_t, js_proxy_t*> byId_;
    std::map<std::string, std::unique_ptr<js_type_class_t>> types_;
    std::set<const JSClass*> classes_;
    uint64_t nextId_ = 1;
    JSContext* cx_ = nullptr;  // attached to

    static void updateWeakPointers(JSTracer* trc, void* registry);
    // Forgets the pairing; frees the native object only when asked and the object owned it.
    void drop(js_proxy_t* proxy, JSObject* obj, bool releaseNative);
};

}  // namespace cocos2d
