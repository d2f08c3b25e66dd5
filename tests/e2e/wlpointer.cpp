// A pointer for the end-to-end tests on a Wayland compositor that has no input devices (a
// headless one): it adds a virtual pointer to the seat (wlr-virtual-pointer) and holds it until
// its standard input ends, so that the seat offers its clients a pointer, which the compositor's
// own cursor commands then move and click. It prints "ready" once the compositor has the pointer.
//   wlpointer
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <wayland-client.h>

namespace {

// The two interfaces of the protocol that the pointer needs: the manager's request that makes a
// pointer on a seat, and the pointer itself, held without requests of its own.
const wl_interface pointerInterface = {"zwlr_virtual_pointer_v1", 1, 0, nullptr, 0, nullptr};
const wl_interface* createTypes[] = {&wl_seat_interface, &pointerInterface};
const wl_message managerRequests[] = {{"create_virtual_pointer", "?on", createTypes}};
const wl_interface managerInterface = {
    "zwlr_virtual_pointer_manager_v1", 1, 1, managerRequests, 0, nullptr};

struct Globals {
    wl_seat* seat = nullptr;
    wl_proxy* manager = nullptr;
};

void Announced(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t) {
    auto& globals = *static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals.seat)
        globals.seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, managerInterface.name) == 0)
        globals.manager =
            static_cast<wl_proxy*>(wl_registry_bind(registry, name, &managerInterface, 1));
}
void Removed(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registryListener = {Announced, Removed};

} // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wlpointer: no Wayland display\n");
        return 1;
    }
    Globals globals;
    wl_registry_add_listener(wl_display_get_registry(display), &registryListener, &globals);
    wl_display_roundtrip(display);
    if (!globals.seat || !globals.manager) {
        std::fprintf(stderr, "wlpointer: the compositor has no seat or no virtual pointers\n");
        return 1;
    }
    wl_proxy* pointer =
        wl_proxy_marshal_constructor(globals.manager, 0, &pointerInterface, globals.seat, nullptr);
    if (!pointer || wl_display_roundtrip(display) < 0) {
        std::fprintf(stderr, "wlpointer: no virtual pointer\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    wl_display_disconnect(display);
    return 0;
}
