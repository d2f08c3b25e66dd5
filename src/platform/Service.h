// How the rest of the program reaches a system service: through an interface whose POSIX
// implementation is the default, and which a test can replace for a scope.
#pragma once

namespace platform {

// Thread: the main thread only; a Replace lives while no other thread uses the service.
template <typename Interface> class Service {
public:
    // The implementation in use.
    static Interface& Get() { return replacement_ ? *replacement_ : Interface::Default(); }

    // Puts another implementation in place while it lives (tests).
    class Replace {
    public:
        explicit Replace(Interface& with) : previous_(replacement_) { replacement_ = &with; }
        ~Replace() { replacement_ = previous_; }
        Replace(const Replace&) = delete;
        Replace& operator=(const Replace&) = delete;

    private:
        Interface* previous_;
    };

private:
    static inline Interface* replacement_ = nullptr;
};

} // namespace platform
