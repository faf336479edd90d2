#pragma once
// Stands for the platform's nib loading: JSON nib files from Resources/nibs/ made into objects
// of registered classes, with properties, subviews, outlets and actions connected; leaves out
// the compiled nib format, proxies other than the owner, and localisation.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Budgets.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Responder.h"

namespace ui {

class NibLoader {
public:
    // An action the nib connected: `selector` of `target`, sent by `source` on `event` (empty
    // for the source class's usual event).
    struct Action {
        std::weak_ptr<Responder> source;
        std::string event;
        std::string selector;
        std::weak_ptr<Responder> target;
    };

    struct Result {
        std::vector<std::shared_ptr<Responder>> objects;  // the top-level objects, in file order
        std::vector<Action> actions;                      // every action connected, in file order
        std::string error;                                // set when nothing was loaded
        explicit operator bool() const { return error.empty(); }
        // The first top-level object of a class.
        template <class T>
        std::shared_ptr<T> first() const {
            for (auto& o : objects) {
                if (auto t = std::dynamic_pointer_cast<T>(o)) return t;
            }
            return nullptr;
        }
    };

    // The nib "<name>.json" in the main bundle's "nibs" folder. The owner may be null: its
    // outlets and the actions aimed at it are then left unconnected.
    static Result load(const std::string& nibName, const std::shared_ptr<Responder>& owner);
    // The screens' nibs are a few KB; every object in a nib becomes a live view many times its
    // text's size, so a damaged file larger than this is refused before it is read.
    static constexpr size_t kMaxFileBytes = foundation::budget::kNibFileBytes;
    static Result loadFile(const std::string& path, const std::string& nibName,
                           const std::shared_ptr<Responder>& owner);
    static Result loadText(const std::string& text, const std::string& nibName,
                           const std::shared_ptr<Responder>& owner);
    static Result loadValue(const foundation::Value& nib, const std::string& nibName,
                            const std::shared_ptr<Responder>& owner);
};

}  // namespace ui
