#pragma once
// The engine's writable directory in the form the configuration lookup needs: "/" as the only
// separator and a trailing "/".

#include <string>

class WritableRootProvider {
public:
    // Created on first use and kept for the process; the root is computed once, here.
    static WritableRootProvider* getInstance();

    const std::string& writableRoot() const { return writableRoot_; }

    // The rule applied to the engine's writable path (exposed for tests).
    static std::string normalise(std::string path);

private:
    WritableRootProvider();
    std::string writableRoot_;
};

// Replaces every occurrence of pattern in text, resuming after each inserted replacement so the
// replacement itself is never searched. An empty pattern changes nothing. Answers text.
std::string& replaceAllInString(std::string& text, const std::string& pattern,
                                const std::string& replacement);
