#include "engine/scripting/JsBindingRegistry.h"

#include <js/MemoryFunctions.h>
#include <js/Object.h>

#include <utility>
#include <vector>

namespace cocos2d {

namespace {

constexpr JS::MemoryUse kProxyMemory = JS::MemoryUse::Embedding1;

// What one pairing holds natively: the proxy, its root and a node in each table, each with the
// allocator's overhead, and a root name too long to stay inside its string.
size_t bookkeepingBytes(const js_proxy_t& proxy) {
    constexpr size_t kAllocationOverhead = 16;
    constexpr size_t kMapNodeBytes = 4 * sizeof(void*) + 2 * sizeof(void*) + kAllocationOverhead;
    const size_t name = proxy.rootName.capacity() > std::string().capacity()
                            ? proxy.rootName.capacity() + 1 + kAllocationOverhead
                            : 0;
    const size_t root = proxy.root ? sizeof(JS::PersistentRootedObject) + kAllocationOverhead : 0;
    return sizeof(js_proxy_t) + kAllocationOverhead + root + 2 * kMapNodeBytes + name;
}

}  // namespace

void JsBindingRegistry::attach(JSContext* cx) {
    if (cx_ || !cx) return;
    if (JS_AddWeakPointerZonesCallback(cx, updateWeakPointers, this)) cx_ = cx;
}

js_proxy_t* JsBindingRegistry::newProxy(JSContext* cx, void* native, JS::HandleObject obj,
                                        const char* rootName, size_t nativeBytes, NativeOwner owner,
                                        void (*release)(void*)) {
    const bool owned = owner == NativeOwner::ScriptObject;
    // A native object taken over and left unpaired would be lost.
    auto refuse = [&]() -> js_proxy_t* {
        if (owned && release && native) release(native);
        return nullptr;
    };
    if (!cx || !native || !obj || (owned && !release)) return refuse();
    const JSClass* cls = JS::GetClass(obj);
    if (!classes_.count(cls) || JSCLASS_RESERVED_SLOTS(cls) <= kProxySlot) return refuse();
    // Only a finaliser on the main thread may end a pairing, and only a registry that follows
    // the collections may hold its object weakly.
    if (owned && (!cx_ || JSCLASS_RESERVED_SLOTS(cls) <= kRegistrySlot || !cls->hasFinalize() ||
                  !(cls->flags & JSCLASS_FOREGROUND_FINALIZE)))
        return refuse();
    // The native object moves to the new pairing; an object paired anew lets its old one go.
    if (js_proxy_t* old = nativeProxy(native)) {
        JSObject* oldObj = old->obj();
        if (oldObj) JS::SetReservedSlot(oldObj, kProxySlot, JS::UndefinedValue());
        drop(old, oldObj, false);
    }
    if (js_proxy_t* old = jsProxy(obj)) removeProxy(old);
    auto proxy = std::make_unique<js_proxy_t>();
    proxy->ptr = native;
    proxy->id = nextId_++;
    if (owned) {
        proxy->release = release;
        proxy->weak = obj;
        JS::SetReservedSlot(obj, kRegistrySlot, JS::PrivateValue(this));
    } else {
        proxy->rootName = rootName ? rootName : "";
        proxy->root = std::make_unique<JS::PersistentRootedObject>(cx, obj);
    }
    // A number rather than the address: the collector may move the object, never the slot.
    JS::SetReservedSlot(obj, kProxySlot, JS::DoubleValue(static_cast<double>(proxy->id)));
    proxy->nativeBytes = bookkeepingBytes(*proxy) + nativeBytes;
    js_proxy_t* raw = proxy.get();
    byId_[raw->id] = raw;
    byNative_[native] = std::move(proxy);
    // May start a collection, after which the VM measures its heap with this counted. The
    // pairing is in the tables by then, so a collection that moves the object updates it.
    JS::AddAssociatedMemory(obj, raw->nativeBytes, kProxyMemory);
    return raw;
}

js_proxy_t* JsBindingRegistry::nativeProxy(void* native) const {
    auto it = byNative_.find(native);
    return it == byNative_.end() ? nullptr : it->second.get();
}

js_proxy_t* JsBindingRegistry::jsProxy(JSObject* obj) const {
    if (!obj) return nullptr;
    const JSClass* cls = JS::GetClass(obj);
    // Only objects of registered classes carry the slot; any other object has no proxy.
    if (!classes_.count(cls) || JSCLASS_RESERVED_SLOTS(cls) <= kProxySlot) return nullptr;
    JS::Value slot = JS::GetReservedSlot(obj, kProxySlot);
    if (!slot.isNumber()) return nullptr;
    auto it = byId_.find(static_cast<uint64_t>(slot.toNumber()));
    if (it == byId_.end()) return nullptr;
    return it->second;
}

void JsBindingRegistry::removeProxy(js_proxy_t* proxy) {
    if (!proxy) return;
    JSObject* obj = proxy->obj();
    if (obj) JS::SetReservedSlot(obj, kProxySlot, JS::UndefinedValue());
    drop(proxy, obj, true);
}

void JsBindingRegistry::drop(js_proxy_t* proxy, JSObject* obj, bool releaseNative) {
    if (obj) JS::RemoveAssociatedMemory(obj, proxy->nativeBytes, kProxyMemory);
    void* native = proxy->ptr;
    void (*release)(void*) = releaseNative ? proxy->release : nullptr;
    byId_.erase(proxy->id);
    byNative_.erase(native);
    // Last: the tables no longer lead to it whatever its destructor does.
    if (release) release(native);
}

void JsBindingRegistry::finalize(JSObject* obj) {
    // Only what the object carries can be read here: slots hold no cells, so reading them
    // neither allocates nor touches another thing being finalised.
    if (!obj || JSCLASS_RESERVED_SLOTS(JS::GetClass(obj)) <= kRegistrySlot) return;
    const JS::Value registry = JS::GetReservedSlot(obj, kRegistrySlot);
    const JS::Value id = JS::GetReservedSlot(obj, kProxySlot);
    // Never paired (no native object), or its pairing ended before the collection.
    if (!registry.isDouble() || !id.isNumber()) return;
    auto* self = static_cast<JsBindingRegistry*>(registry.toPrivate());
    auto it = self->byId_.find(static_cast<uint64_t>(id.toNumber()));
    if (it == self->byId_.end() || !it->second->release) return;
    self->drop(it->second, obj, true);
}

void JsBindingRegistry::updateWeakPointers(JSTracer* trc, void* registry) {
    auto* self = static_cast<JsBindingRegistry*>(registry);
    // Moved objects get their new address; unreachable ones read null until their finaliser
    // ends the pairing.
    for (auto& [native, proxy] : self->byNative_) {
        if (!proxy->root && proxy->weak.unbarrieredGet())
            JS_UpdateWeakPointerAfterGC(trc, &proxy->weak);
    }
}

js_type_class_t* JsBindingRegistry::registerType(JSContext* cx, const std::string& typeName,
                                                 const JSClass* jsclass, JS::HandleObject proto,
                                                 JS::HandleObject parentProto) {
    if (auto it = types_.find(typeName); it != types_.end()) return it->second.get();
    if (!cx || !jsclass) return nullptr;
    auto entry = std::make_unique<js_type_class_t>();
    entry->jsclass = jsclass;
    entry->proto = std::make_unique<JS::PersistentRootedObject>(cx, proto);
    entry->parentProto = std::make_unique<JS::PersistentRootedObject>(cx, parentProto);
    classes_.insert(jsclass);
    js_type_class_t* raw = entry.get();
    types_[typeName] = std::move(entry);
    return raw;
}

js_type_class_t* JsBindingRegistry::findType(const std::string& typeName) const {
    auto it = types_.find(typeName);
    return it == types_.end() ? nullptr : it->second.get();
}

void JsBindingRegistry::clear() {
    if (cx_) JS_RemoveWeakPointerZonesCallback(cx_, updateWeakPointers);
    cx_ = nullptr;
    std::vector<std::pair<void*, void (*)(void*)>> owned;
    for (auto& [native, proxy] : byNative_) {
        if (JSObject* obj = proxy->obj())
            JS::RemoveAssociatedMemory(obj, proxy->nativeBytes, kProxyMemory);
        if (proxy->release) owned.emplace_back(native, proxy->release);
    }
    byId_.clear();
    byNative_.clear();
    types_.clear();
    classes_.clear();
    // The objects still exist until the context goes; their finalisers find no pairing then.
    for (auto& [native, release] : owned) release(native);
}

}  // namespace cocos2d
