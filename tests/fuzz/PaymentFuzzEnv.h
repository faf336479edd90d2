#pragma once
// The payment centre as the fuzz targets drive it: one application with a key window, the
// product's bundle and settings, a sandbox of its own and a local payment-server peer whose
// address is the stored prefix, all made once; settle() clears what one input left on screen.
#include <cstdint>
#include <memory>
#include <string>

#include "tests/support/PaymentServerPeer.h"

namespace ui {
class ViewController;
}

namespace fuzzsupport {

// A server reply with this body, sent as `how` picks: 1 under a length beyond the reply limit,
// 2 over and over without end (chunked), anything else as it stands.
testsupport::Reply replyAsSent(std::string body, unsigned how);

class PaymentFuzzEnv {
public:
    static PaymentFuzzEnv& get();
    testsupport::PaymentServerPeer& peer() { return *peer_; }
    // The key window's root controller, over which the centre is presented.
    std::shared_ptr<ui::ViewController> root() const;
    // Runs the loop past every animation and toast, then releases the centre, its screens, the
    // alert, the overlays and the outside kits' screens.
    void settle();

private:
    PaymentFuzzEnv();
    std::unique_ptr<testsupport::PaymentServerPeer> peer_;
};

}  // namespace fuzzsupport
