#include "platform/TrayIconEvents.h"

#include <wx/bmpbndl.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/taskbar.h>

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#include <gtk/gtkx.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>

struct TrayIconEvents::Watch {
    wxTaskBarIcon& icon;
    GtkWidget* plug = nullptr;
    gulong eventHandler = 0;
    gulong embeddedHandler = 0;
    gulong destroyHandler = 0;
    gulong allocateHandler = 0;
    std::function<void(bool)> onEmbedded;
    std::function<void(int)> onPictureSize;
    int pictureSize = 0;

    explicit Watch(wxTaskBarIcon& taskBarIcon) : icon(taskBarIcon) {}

    ~Watch() {
        if (plug) {
            g_signal_handler_disconnect(plug, eventHandler);
            g_signal_handler_disconnect(plug, embeddedHandler);
            g_signal_handler_disconnect(plug, destroyHandler);
            g_signal_handler_disconnect(plug, allocateHandler);
        }
    }

    void Attach(GtkWidget* widget) {
        plug = widget;
        // The status icon asks for presses only.
        gtk_widget_add_events(plug, GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK |
                                        GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
        // "event" runs before the status icon's own press handler, which
        // swallows the presses it turns into its signals.
        eventHandler = g_signal_connect(plug, "event", G_CALLBACK(OnEvent), this);
        embeddedHandler = g_signal_connect(plug, "notify::embedded", G_CALLBACK(OnEmbedded), this);
        destroyHandler = g_signal_connect(plug, "destroy", G_CALLBACK(OnDestroy), this);
        allocateHandler = g_signal_connect(plug, "size-allocate", G_CALLBACK(OnAllocate), this);
    }

    void Queue(wxEventType type) {
        wxQueueEvent(&icon, new wxTaskBarIconEvent(type, &icon));
    }

    static gboolean OnEvent(GtkWidget*, GdkEvent* event, gpointer data) {
        Watch* self = static_cast<Watch*>(data);
        switch (event->type) {
        case GDK_MOTION_NOTIFY:
            self->Queue(wxEVT_TASKBAR_MOVE);
            break;
        case GDK_ENTER_NOTIFY:
            // Crossings caused by the press's own grab are not movements.
            if (event->crossing.mode == GDK_CROSSING_NORMAL)
                self->Queue(wxEVT_TASKBAR_MOVE);
            break;
        case GDK_BUTTON_RELEASE:
            if (event->button.button == 1)
                self->Queue(wxEVT_TASKBAR_LEFT_UP);
            else if (event->button.button == 3)
                self->Queue(wxEVT_TASKBAR_RIGHT_UP);
            break;
        case GDK_2BUTTON_PRESS:
            if (event->button.button == 1)
                self->Queue(wxEVT_TASKBAR_LEFT_DCLICK);
            else if (event->button.button == 3)
                self->Queue(wxEVT_TASKBAR_RIGHT_DCLICK);
            break;
        default:
            break;
        }
        return FALSE;  // the status icon still sees everything
    }

    static void OnEmbedded(GObject*, GParamSpec*, gpointer data) {
        Watch* self = static_cast<Watch*>(data);
        if (self->onEmbedded)
            self->onEmbedded(self->IsEmbedded());
    }

    // GtkStatusIcon takes the panel's thickness (the height of a horizontal
    // panel) and scales a picture larger than the stock icon size nearest
    // it down to that size; a picture that fits it shows as it is.
    static void OnAllocate(GtkWidget* widget, GdkRectangle* allocation, gpointer data) {
        Watch* self = static_cast<Watch*>(data);
        int orientation = GTK_ORIENTATION_HORIZONTAL;
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(widget), "orientation"))
            g_object_get(widget, "orientation", &orientation, nullptr);
        const int thickness =
            orientation == GTK_ORIENTATION_HORIZONTAL ? allocation->height : allocation->width;
        const int size = std::min(thickness, StockSizeNearest(thickness));
        if (size == self->pictureSize)
            return;
        self->pictureSize = size;
        // Not from inside the panel's layout: the handler may set a new picture.
        if (self->onPictureSize)
            self->icon.CallAfter([self, size] {
                if (self->onPictureSize && self->pictureSize == size)
                    self->onPictureSize(size);
            });
    }

    static int StockSizeNearest(int pixels) {
        int best = 0, distance = G_MAXINT;
        for (int s = GTK_ICON_SIZE_MENU; s <= GTK_ICON_SIZE_DIALOG; ++s) {
            int width = 0, height = 0;
            if (!gtk_icon_size_lookup(GtkIconSize(s), &width, &height))
                continue;
            const int d = std::max(std::abs(pixels - width), std::abs(pixels - height));
            if (d < distance) {
                distance = d;
                best = std::max(width, height);
            }
        }
        return best;
    }

    static void OnDestroy(GtkWidget*, gpointer data) {
        static_cast<Watch*>(data)->plug = nullptr;
    }

    bool IsEmbedded() const {
#ifdef GDK_WINDOWING_X11
        return plug && GTK_IS_PLUG(plug) && gtk_plug_get_embedded(GTK_PLUG(plug));
#else
        return false;
#endif
    }
};

namespace {

// The status icon's window is a GtkPlug of the private type GtkTrayIcon,
// created with the status icon; it is the one top level that is new after
// the toolkit first sets the icon.
GtkWidget* NewTrayPlug(GList* before, GList* after) {
    for (GList* item = after; item; item = item->next) {
        if (g_list_find(before, item->data))
            continue;
        if (std::strcmp(G_OBJECT_TYPE_NAME(item->data), "GtkTrayIcon") == 0)
            return GTK_WIDGET(item->data);
    }
    return nullptr;
}

}  // namespace

TrayIconEvents::TrayIconEvents(wxTaskBarIcon& icon)
    : icon_(icon), watch_(std::make_unique<Watch>(icon)) {}

TrayIconEvents::~TrayIconEvents() = default;

bool TrayIconEvents::SetIcon(const wxImage& picture, const wxString& tooltip) {
    const wxBitmapBundle image(picture.IsOk() ? wxBitmap(picture) : wxBitmap());
    if (watch_->plug)
        return icon_.SetIcon(image, tooltip);

    GList* before = gtk_window_list_toplevels();
    const bool ok = icon_.SetIcon(image, tooltip);
    GList* after = gtk_window_list_toplevels();
    if (GtkWidget* plug = NewTrayPlug(before, after))
        watch_->Attach(plug);
    g_list_free(before);
    g_list_free(after);
    return ok;
}

bool TrayIconEvents::IsEmbedded() const {
    return watch_->IsEmbedded();
}

unsigned long TrayIconEvents::XWindow() const {
#ifdef GDK_WINDOWING_X11
    if (watch_->plug) {
        GdkWindow* window = gtk_widget_get_window(watch_->plug);
        if (window && GDK_IS_X11_WINDOW(window))
            return GDK_WINDOW_XID(window);
    }
#endif
    return 0;
}

wxRect TrayIconEvents::ScreenRect() const {
    if (!IsEmbedded())
        return wxRect();
    GdkWindow* window = gtk_widget_get_window(watch_->plug);
    if (!window)
        return wxRect();
    // Asks the X server: the host moves its icons without telling them.
    int x = 0, y = 0;
    gdk_window_get_origin(window, &x, &y);
    return wxRect(x, y, gdk_window_get_width(window), gdk_window_get_height(window));
}

void TrayIconEvents::OnEmbeddedChanged(std::function<void(bool)> handler) {
    watch_->onEmbedded = std::move(handler);
}

int TrayIconEvents::PictureSize() const {
    return IsEmbedded() ? watch_->pictureSize : 0;
}

void TrayIconEvents::OnPictureSizeChanged(std::function<void(int)> handler) {
    watch_->onPictureSize = std::move(handler);
}
