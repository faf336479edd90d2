/*
 * Turns a nib, a JSON object with a list of object descriptions, into live objects through the
 * classes, properties, outlets and actions that NibRegistry knows. Loading by name finds the file
 * in the bundle, reads it within a size limit, parses it and hands the value to a one-shot
 * Loading. Loading builds every object and its subview tree first, then checks every outlet and
 * action. Outlet assignments are only queued, and they run, followed by awakeFromNib, only after
 * every check has passed. Any failure returns a Result carrying just an error that names the nib
 * and the object.
 */
#include "platform/ui/NibLoader.h"

#include <functional>
#include <map>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/NibRegistry.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

using foundation::Value;
using Object = NibRegistry::Object;

// The registry's largest coordinate as a whole number, quoted in frame errors.
const std::string kLimit = std::to_string(static_cast<long>(NibRegistry::kMaxCoordinate));

class Loading {
public:
    // One Loading serves one load: ids, built objects and queued steps build up during run and are
    // never reset.
    Loading(std::string nibName, std::shared_ptr<Responder> owner)
        : nib_(std::move(nibName)), owner_(std::move(owner)), registry_(NibRegistry::shared()) {}

    NibLoader::Result run(const Value& nib) {
        NibLoader::Result result;
        if (!nib.isDict()) return failed("the file is not a JSON object");
        const Value& objects = nib["objects"];
        if (!objects.isList()) return failed("\"objects\" must be a list");
        // Top-level objects are built and returned in file order, and the first failure stops the
        // load.
        for (const Value& entry : objects.list()) {
            Object object = build(entry, "");
            if (!object) return failed(error_);
            result.objects.push_back(object);
        }
        // Connections are checked only after every object exists, so an outlet or action may name
        // an id defined later in the file. The owner's outlets come last.
        if (!connectObjects()) return failed(error_);
        if (!connectOwner(nib["ownerOutlets"])) return failed(error_);
        // Every check has passed: nothing below can fail, so the owner never sees half a nib.
        for (auto& step : pending_) step();
        // Objects wake in build order, which puts each parent before its subviews.
        for (auto& object : built_) object->awakeFromNib();
        result.actions = std::move(actions_);
        return result;
    }

private:
    // Holds what the connection pass needs. desc points into the parsed value passed to run, which
    // outlives this Loading.
    struct Built {
        Object object;
        const NibRegistry::ClassInfo* cls;
        std::string name;  // for messages
        const Value* desc;
    };

    // The result carries no objects, so nothing built by a failed load reaches the caller.
    NibLoader::Result failed(const std::string& reason) {
        NibLoader::Result result;
        result.error = "nib \"" + nib_ + "\": " + reason;
        return result;
    }

    // Always returns false, so checks can return fail(...) directly. failed later wraps the
    // message with the nib's name.
    bool fail(const std::string& object, const std::string& reason) {
        error_ = "object \"" + object + "\": " + reason;
        return false;
    }

    // Example: the third object built, inside "root", is called '#3 in "root"' until it has an id.
    // The count includes subviews built so far.
    Object build(const Value& desc, const std::string& parentName) {
        // Objects without an id are named by their place in the file.
        std::string name = "#" + std::to_string(built_.size() + 1) +
                           (parentName.empty() ? "" : " in \"" + parentName + "\"");
        if (!desc.isDict()) {
            fail(name, "must be a JSON object");
            return nullptr;
        }
        const Value& id = desc["id"];
        if (!id.isAbsent()) {
            // "owner" is reserved for connections, so no object may use it as an id.
            if (!id.isString() || id.string().empty() || id.string() == "owner") {
                fail(name, "\"id\" must be a non-empty text other than \"owner\"");
                return nullptr;
            }
            name = id.string();
            if (ids_.count(name)) {
                fail(name, "the id is used twice");
                return nullptr;
            }
        }
        const Value& className = desc["class"];
        if (!className.isString()) {
            fail(name, "\"class\" is missing");
            return nullptr;
        }
        const NibRegistry::ClassInfo* cls = registry_.find(className.string());
        if (!cls) {
            fail(name, "unknown class \"" + className.string() + "\"");
            return nullptr;
        }
        // A class known to the registry but given no factory cannot appear as an object here.
        if (!cls->factory) {
            fail(name, "class \"" + cls->name + "\" cannot be made from a nib");
            return nullptr;
        }
        Object object = cls->factory();
        if (!object) {
            fail(name, "class \"" + cls->name + "\" made no object");
            return nullptr;
        }
        auto view = std::dynamic_pointer_cast<View>(object);
        // The object is recorded before its frame, properties and subviews are applied, so a
        // parent always precedes its children in built_ and records_.
        if (!id.isAbsent()) ids_[name] = object;
        built_.push_back(object);
        records_.push_back({object, cls, name, &desc});

        const Value& frame = desc["frame"];
        if (!frame.isAbsent()) {
            auto rect = NibRegistry::rectFromValue(frame);
            // A frame on an object that is not a view, and an unreadable rect, both fail, each
            // with its own message.
            if (!view || !rect) {
                fail(name, view ? "\"frame\" must be [x, y, width, height] with no value beyond " +
                                      kLimit + " and no negative size"
                                : "only views have a frame");
                return nullptr;
            }
            // The frame is applied before the properties, so the property setters run on a view
            // that already has it.
            view->setInitialFrame(*rect);
        }
        // A view's id also becomes its identifier.
        if (view && id.isString()) view->setIdentifier(id.string());

        const Value& properties = desc["properties"];
        if (!properties.isAbsent() && !properties.isDict()) {
            fail(name, "\"properties\" must be an object");
            return nullptr;
        }
        if (properties.isDict()) {
            // Properties are applied in the dictionary's iteration order. A setter that fails
            // without a reason is reported as "bad value".
            for (const auto& [key, value] : properties.dict()) {
                const auto* setter = registry_.property(*cls, key);
                if (!setter) {
                    fail(name, "unknown property \"" + key + "\" of class \"" + cls->name + "\"");
                    return nullptr;
                }
                std::string reason;
                if (!(*setter)(*object, value, reason)) {
                    fail(name,
                         "property \"" + key + "\": " + (reason.empty() ? "bad value" : reason));
                    return nullptr;
                }
            }
        }

        const Value& subviews = desc["subviews"];
        if (!subviews.isAbsent()) {
            if (!view || !subviews.isList()) {
                fail(name, view ? "\"subviews\" must be a list" : "only views have subviews");
                return nullptr;
            }
            // Children are built depth-first and added in list order. A failure anywhere in the
            // subtree aborts the whole load.
            for (const Value& child : subviews.list()) {
                Object built = build(child, name);
                if (!built) return nullptr;
                auto childView = std::dynamic_pointer_cast<View>(built);
                if (!childView) {
                    fail(name, "a subview must be a view");
                    return nullptr;
                }
                view->addSubview(childView);
            }
        }
        return object;
    }

    // Resolves a connection's target: an object's id, or "owner".
    bool target(const std::string& from, const Value& ref, Object& out, bool& isOwner) {
        // "owner" resolves to the owner passed in, which may be null. Any other text must be the
        // id of an object already built.
        isOwner = false;
        if (!ref.isString()) return fail(from, "a connection must name an object id or \"owner\"");
        if (ref.string() == "owner") {
            isOwner = true;
            out = owner_;
            return true;
        }
        auto it = ids_.find(ref.string());
        if (it == ids_.end()) return fail(from, "no object with id \"" + ref.string() + "\"");
        out = it->second;
        return true;
    }

    bool addOutlet(const std::string& objectName, const NibRegistry::ClassInfo& cls,
                   const Object& object, const std::string& outlet, const Value& ref) {
        Object to;
        bool isOwner = false;
        if (!target(objectName, ref, to, isOwner)) return false;
        const auto* setter = registry_.outlet(cls, outlet);
        if (!setter) {
            return fail(objectName,
                        "unknown outlet \"" + outlet + "\" of class \"" + cls.name + "\"");
        }
        // An unknown outlet name has already failed above, so only a valid outlet pointing at an
        // absent owner is skipped here.
        if (!to) return true;  // the owner is absent: left unconnected
        if (setter->accepts && !setter->accepts(to)) {
            return fail(objectName, "outlet \"" + outlet + "\" does not take a " + to->className());
        }
        // Part checks apply only to outlets of nib objects, never to the owner's.
        if (setter->part && object != owner_ && !checkPart(objectName, object, outlet, ref, to))
            return false;
        // The assignment is queued rather than done; it runs in run only after all checks pass.
        // The holder is captured weakly.
        std::weak_ptr<Responder> weakObject = object;
        auto set = setter->set;
        pending_.push_back([weakObject, set, to] {
            if (auto o = weakObject.lock()) set(*o, to);
        });
        return true;
    }

    // A part the holder lays out must lie inside it, once: a part that is the holder itself or
    // one of its ancestors makes the layout call itself for ever, and one view in two places
    // is moved back and forth.
    bool checkPart(const std::string& holderName, const Object& holder, const std::string& outlet,
                   const Value& ref, const Object& part) {
        auto holderView = std::dynamic_pointer_cast<View>(holder);
        auto partView = std::dynamic_pointer_cast<View>(part);
        // The check applies only when both ends are views.
        if (!holderView || !partView) return true;
        const std::string what = "outlet \"" + outlet + "\" ";
        if (partView == holderView) return fail(holderName, what + "points at its own object");
        if (holderView->isDescendantOf(*partView)) {
            return fail(holderName, what + "points at its ancestor \"" + ref.string() +
                                        "\" where a subview is expected");
        }
        if (!partView->isDescendantOf(*holderView)) {
            return fail(holderName, what + "points at \"" + ref.string() +
                                        "\", which lies outside it: one view in two places");
        }
        // The key is the (holder, part) pair. Two outlets of one holder naming the same view fail,
        // while different holders may each name it.
        auto [it, added] = parts_.try_emplace({holder.get(), part.get()}, outlet);
        if (!added) {
            return fail(holderName, what + "and outlet \"" + it->second +
                                        "\" point at the same view \"" + ref.string() +
                                        "\": one view in two places");
        }
        return true;
    }

    bool connectObjects() {
        for (const Built& record : records_) {
            // desc still points into the parsed nib, which lives through run.
            const Value& outlets = (*record.desc)["outlets"];
            if (!outlets.isAbsent() && !outlets.isDict()) {
                return fail(record.name, "\"outlets\" must be an object");
            }
            if (outlets.isDict()) {
                for (const auto& [outlet, ref] : outlets.dict()) {
                    if (!addOutlet(record.name, *record.cls, record.object, outlet, ref)) {
                        return false;
                    }
                }
            }
            const Value& actions = (*record.desc)["actions"];
            if (!actions.isAbsent() && !actions.isList()) {
                return fail(record.name, "\"actions\" must be a list");
            }
            if (actions.isList()) {
                for (const Value& action : actions.list()) {
                    if (!addAction(record, action)) return false;
                }
            }
        }
        return true;
    }

    bool addAction(const Built& source, const Value& action) {
        if (!action.isDict() || !action["selector"].isString()) {
            return fail(source.name, "an action needs a \"selector\" and a \"target\"");
        }
        const std::string selector = action["selector"].string();
        const Value& eventValue = action["event"];
        if (!eventValue.isAbsent() && !eventValue.isString()) {
            return fail(source.name, "\"event\" of action \"" + selector + "\" must be a text");
        }
        Object to;
        bool isOwner = false;
        if (!target(source.name, action["target"], to, isOwner)) return false;
        // The connector is how the source class attaches a handler for an event. A class without
        // one cannot send actions.
        const auto* connector = registry_.connector(*source.cls);
        if (!connector) {
            return fail(source.name, "class \"" + source.cls->name + "\" sends no actions");
        }
        if (!to) return true;  // the owner is absent: left unconnected
        // The handler is looked up on the target's own registered class, so a target of an
        // unregistered type fails.
        const NibRegistry::ClassInfo* targetClass = registry_.classOf(*to);
        if (!targetClass) {
            return fail(source.name, "the target of \"" + selector +
                                         "\" has an unregistered class \"" + to->className() +
                                         "\"");
        }
        const auto* handler = registry_.action(*targetClass, selector);
        if (!handler) {
            return fail(source.name, "unknown action \"" + selector + "\" of class \"" +
                                         targetClass->name + "\"");
        }
        // The source is a new object of this nib, so connecting it now is safe: when the load
        // fails later the source is dropped with everything else.
        std::weak_ptr<Responder> weakTarget = to;
        auto run = *handler;
        // An absent event is passed to the connector as an empty name.
        std::string event = eventValue.isString() ? eventValue.string() : "";
        bool connected =
            (*connector)(*source.object, event, [weakTarget, run](const Object& sender) {
                if (auto t = weakTarget.lock()) run(*t, sender);
            });
        // The connector's false answer means the source's class has no such event.
        if (!connected) {
            return fail(source.name,
                        "class \"" + source.cls->name + "\" has no event \"" + event + "\"");
        }
        // Each connected action is recorded and handed back in the result.
        actions_.push_back({source.object, event, selector, to});
        return true;
    }

    bool connectOwner(const Value& ownerOutlets) {
        if (ownerOutlets.isAbsent()) return true;
        if (!ownerOutlets.isDict()) return fail("owner", "\"ownerOutlets\" must be an object");
        // Even without an owner, the targets are resolved, so a bad id fails the same way either
        // way.
        if (!owner_) {
            // No owner: its outlets are still checked for their targets, then left alone.
            for (const auto& [outlet, ref] : ownerOutlets.dict()) {
                Object to;
                bool isOwner = false;
                if (!target("owner", ref, to, isOwner)) return false;
            }
            return true;
        }
        // The owner's outlets go through the same addOutlet path, using the owner's registered
        // class.
        const NibRegistry::ClassInfo* cls = registry_.classOf(*owner_);
        if (!cls) return fail("owner", "class \"" + owner_->className() + "\" is not registered");
        for (const auto& [outlet, ref] : ownerOutlets.dict()) {
            if (!addOutlet("owner", *cls, owner_, outlet, ref)) return false;
        }
        return true;
    }

    std::string nib_;
    std::shared_ptr<Responder> owner_;
    NibRegistry& registry_;
    std::string error_;
    std::map<std::string, Object> ids_;
    std::vector<Object> built_;
    std::vector<Built> records_;
    std::vector<std::function<void()>> pending_;
    std::vector<NibLoader::Action> actions_;
    // (holder, part) -> the outlet that named the part first.
    std::map<std::pair<const Responder*, const Responder*>, std::string> parts_;
};

}  // namespace

NibLoader::Result NibLoader::load(const std::string& nibName,
                                  const std::shared_ptr<Responder>& owner) {
    // Resolved through the main bundle with type "json" in the "nibs" folder; no path gives a
    // not-found error.
    auto path = foundation::Bundle::main().pathForResource(nibName, "json", "nibs");
    if (!path) {
        Result result;
        result.error = "nib \"" + nibName + "\": not found in the bundle's nibs folder";
        return result;
    }
    return loadFile(*path, nibName, owner);
}

NibLoader::Result NibLoader::loadFile(const std::string& path, const std::string& nibName,
                                      const std::shared_ptr<Responder>& owner) {
    std::string text;
    int error = 0;
    // Reading is capped at kMaxFileBytes, and the read error code is turned into text for the
    // message.
    if (!foundation::Sandbox::readFile(path, text, &error, kMaxFileBytes)) {
        Result result;
        result.error = "nib \"" + nibName + "\": cannot read " + path + " (" +
                       foundation::Sandbox::describeReadError(error) + ")";
        return result;
    }
    return loadText(text, nibName, owner);
}

NibLoader::Result NibLoader::loadText(const std::string& text, const std::string& nibName,
                                      const std::shared_ptr<Responder>& owner) {
    auto parsed = foundation::Json::parseStored(text, "nib \"" + nibName + "\":");
    if (!parsed) {
        Result result;
        // The parser's own error text is kept in parentheses after the nib's name.
        result.error = "nib \"" + nibName + "\": not valid JSON (" + parsed.error + ")";
        return result;
    }
    return loadValue(*parsed.value, nibName, owner);
}

NibLoader::Result NibLoader::loadValue(const foundation::Value& nib, const std::string& nibName,
                                       const std::shared_ptr<Responder>& owner) {
    // Each load gets a fresh Loading, so no ids, records or queued steps carry over between loads.
    return Loading(nibName, owner).run(nib);
}

}  // namespace ui
