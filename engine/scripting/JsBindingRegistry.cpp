#include "engine/scripting/JsBindingRegistry.h"

#include <js/MemoryFunctions.h>
#include <js/Object.h>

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
    return sizeof(js_proxy_t) + sizeof(JS::PersistentRootedObject) + 2 * kAllocationOverhead +
           2 * kMapNodeBytes + name;
}

}  // namespace

js_proxy_t* JsBindingRegistry::newProxy(JSContext* cx, void* native, JS::HandleObject obj,
                                        const char* rootName, size_t nativeBytes) {
    if (!cx || !native || !obj) return nullptr;
    const JSClass* cls = JS::GetClass(obj);
    if (!classes_.count(cls) || JSCLASS_RESERVED_SLOTS(cls) <= kProxySlot) return nullptr;
    if (js_proxy_t* old = nativeProxy(native)) removeProxy(old);
    if (js_proxy_t* old = jsProxy(obj)) removeProxy(old);
    auto proxy = std::make_unique<js_proxy_t>();
    proxy->ptr = native;
    proxy->id = nextId_++;
    proxy->rootName = rootName ? rootName : "";
    proxy->obj = std::make_unique<JS::PersistentRootedObject>(cx, obj);
    // A number rather than the address: the collector may move the object, never the slot.
    JS::SetReservedSlot(obj, kProxySlot, JS::DoubleValue(static_cast<double>(proxy->id)));
    proxy->nativeBytes = bookkeepingBytes(*proxy) + nativeBytes;
    // May start a collection, after which the VM measures its heap with this counted.
    JS::AddAssociatedMemory(obj, proxy->nativeBytes, kProxyMemory);
    js_proxy_t* raw = proxy.get();
    byId_[raw->id] = raw;
    byNative_[native] = std::move(proxy);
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
    if (JSObject* obj = proxy->obj ? proxy->obj->get() : nullptr) {
        JS::SetReservedSlot(obj, kProxySlot, JS::UndefinedValue());
        JS::RemoveAssociatedMemory(obj, proxy->nativeBytes, kProxyMemory);
    }
    byId_.erase(proxy->id);
    byNative_.erase(proxy->ptr);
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
    for (auto& [native, proxy] : byNative_) {
        if (JSObject* obj = proxy->obj ? proxy->obj->get() : nullptr)
            JS::RemoveAssociatedMemory(obj, proxy->nativeBytes, kProxyMemory);
    }
    byId_.clear();
    byNative_.clear();
    types_.clear();
    classes_.clear();
}

}  // namespace cocos2d
