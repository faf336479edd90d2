/*
 * Linear search; the first equal name wins, and a miss gives -1.
 */
#include "payment/screens/actionNames.h"

int actionTypeForName(const std::string& name) {
    for (size_t i = 0; i < actionNames.size(); ++i) {
        if (name == actionNames[i]) return static_cast<int>(i);
    }
    return -1;
}
