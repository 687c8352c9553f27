/* A weston module for the Wayland test: the compositor's own requests to
 * every toplevel window, on a signal to the weston process.
 *   SIGUSR2  propose another size, as a tiling compositor does: the size
 *            of the first output, with no state that binds the window to
 *            it (a maximised or full-screen window must take the size)
 *   SIGUSR1  ask the window to close (xdg_toplevel.close), as a title
 *            bar's close button does
 * Each request is noted in weston's log ("westonrequests: ...").
 * Loaded with: weston --modules=/path/to/westonrequests.so */
#include <libweston-desktop/libweston-desktop.h>
#include <libweston/libweston.h>

#include <signal.h>

int wet_module_init(struct weston_compositor* compositor, int* argc, char* argv[]);

typedef void (*request_fn)(struct weston_compositor*, struct weston_desktop_surface*);

static void for_each_window(struct weston_compositor* compositor, request_fn request)
{
    struct weston_layer* layer;
    struct weston_view* view;
    wl_list_for_each(layer, &compositor->layer_list, link)
    {
        wl_list_for_each(view, &layer->view_list.link, layer_link.link)
        {
            if (weston_surface_is_desktop_surface(view->surface))
                request(compositor, weston_surface_get_desktop_surface(view->surface));
        }
    }
}

static void propose_size(struct weston_compositor* compositor, struct weston_desktop_surface* window)
{
    struct weston_output* output = wl_container_of(compositor->output_list.next, output, link);
    weston_log("westonrequests: proposing %dx%d to \"%s\"\n", output->width, output->height,
               weston_desktop_surface_get_title(window));
    weston_desktop_surface_set_size(window, output->width, output->height);
}

static void close_window(struct weston_compositor* compositor, struct weston_desktop_surface* window)
{
    (void)compositor;
    weston_log("westonrequests: closing \"%s\"\n", weston_desktop_surface_get_title(window));
    weston_desktop_surface_close(window);
}

static int on_signal(int signal_number, void* data)
{
    for_each_window(data, signal_number == SIGUSR1 ? close_window : propose_size);
    return 0;
}

WL_EXPORT int wet_module_init(struct weston_compositor* compositor, int* argc, char* argv[])
{
    (void)argc;
    (void)argv;
    struct wl_event_loop* loop = wl_display_get_event_loop(compositor->wl_display);
    if (!wl_event_loop_add_signal(loop, SIGUSR1, on_signal, compositor) ||
        !wl_event_loop_add_signal(loop, SIGUSR2, on_signal, compositor))
        return -1;
    return 0;
}
