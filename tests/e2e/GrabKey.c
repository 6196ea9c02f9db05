/* Holds a key grab on the root window, as another program with the same
 * global shortcut would: tarvel-e2e-grab-key KEYCODE MODIFIERS. Prints
 * "grabbed" once the server has granted the grab, then waits until it is
 * killed. */

#include <xcb/xcb.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s KEYCODE MODIFIERS\n", argv[0]);
        return 2;
    }
    const xcb_keycode_t keycode = (xcb_keycode_t)strtoul(argv[1], NULL, 0);
    const uint16_t modifiers = (uint16_t)strtoul(argv[2], NULL, 0);
    xcb_connection_t* connection = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(connection)) {
        fprintf(stderr, "cannot connect to the X server\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    /* Also with Caps Lock and Num Lock (Mod2 on the test server). */
    const uint16_t variants[] = { 0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2 };
    for (size_t index = 0; index < sizeof(variants) / sizeof(variants[0]); ++index) {
        xcb_void_cookie_t cookie = xcb_grab_key_checked(connection, 1, root, modifiers | variants[index], keycode,
            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t* error = xcb_request_check(connection, cookie);
        if (error) {
            fprintf(stderr, "the grab was refused (error %d)\n", error->error_code);
            free(error);
            return 1;
        }
    }
    printf("grabbed\n");
    fflush(stdout);
    xcb_generic_event_t* event;
    while ((event = xcb_wait_for_event(connection)))
        free(event);
    xcb_disconnect(connection);
    return 0;
}
