#include "platform/WindowTransparency.h"

#include <wx/app.h>

#include <wx/colour.h>
#include <wx/debug.h>
#include <wx/event.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// The toolkit's own calls are not used here. wxTopLevelWindow::SetShape
// cannot clear a shape it set on a realised window (wx 3.2), and any shape set
// through GDK also clips GDK's drawing of the window, so the content hidden by
// the key could never be seen again when it changes. wxTopLevelWindow::
// SetTransparent switches the window to an RGBA visual, which only takes
// effect on a window not shown yet, after which GTK no longer tells the window
// manager the opacity at all.

namespace {

using Shape = std::vector<XRectangle>;

// The drawn pixels of an ARGB32 image that are not of colour `key`, as
// YX-banded rectangles; runs of equal rows become one band, which keeps the
// shape small.
Shape ContentShape(cairo_surface_t* surface, const wxColour& key) {
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const std::uint32_t keyPixel = 0xff000000u | (std::uint32_t(key.Red()) << 16) |
                                   (std::uint32_t(key.Green()) << 8) | key.Blue();
    auto isContent = [keyPixel](std::uint32_t pixel) {
        return (pixel >> 24) != 0 && pixel != keyPixel;
    };

    Shape shape;
    std::vector<std::pair<int, int>> band, row;
    int bandTop = 0;
    auto closeBand = [&](int bottom) {
        for (const auto& [from, to] : band)
            shape.push_back({short(from), short(bandTop), static_cast<unsigned short>(to - from),
                             static_cast<unsigned short>(bottom - bandTop)});
    };
    for (int y = 0; y < height; ++y) {
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        row.clear();
        for (int x = 0; x < width;) {
            while (x < width && !isContent(pixels[x])) ++x;
            const int from = x;
            while (x < width && isContent(pixels[x])) ++x;
            if (from < x)
                row.emplace_back(from, x);
        }
        if (row != band) {
            closeBand(y);
            band.swap(row);
            bandTop = y;
        }
    }
    closeBand(height);
    return shape;
}

bool SameShape(const Shape& a, const Shape& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const XRectangle& l, const XRectangle& r) {
        return l.x == r.x && l.y == r.y && l.width == r.width && l.height == r.height;
    });
}

// The X window of a realised top-level widget; 0 elsewhere (not realised, not X11).
Window XWindowOf(GtkWidget* widget, Display** display) {
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!window || !GDK_IS_X11_WINDOW(window))
        return 0;
    *display = GDK_WINDOW_XDISPLAY(window);
    return GDK_WINDOW_XID(window);
}

// Sets (or, without rectangles, removes) the bounding shape of the X window
// directly. Through GDK the shape would also clip GDK's own drawing of the
// window, and the drawing into memory must see the whole window.
void SetXShape(GtkWidget* widget, const Shape* shape) {
    Display* display = nullptr;
    const Window xid = XWindowOf(widget, &display);
    if (!xid)
        return;
    if (shape)
        XShapeCombineRectangles(display, xid, ShapeBounding, 0, 0,
                                const_cast<XRectangle*>(shape->data()), int(shape->size()),
                                ShapeSet, YXBanded);
    else
        XShapeCombineMask(display, xid, ShapeBounding, 0, 0, None, ShapeSet);
    XFlush(display);
}

bool HasAnyDrawnPixel(cairo_surface_t* surface) {
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < height; ++y) {
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        if (std::any_of(pixels, pixels + width, [](std::uint32_t p) { return (p >> 24) != 0; }))
            return true;
    }
    return false;
}

const char kOpacityKey[] = "tessivar-opacity";  // alpha + 1, so that 0 means "never set"

// The window manager's opacity (_NET_WM_WINDOW_OPACITY) of a realised window
// with an opaque visual; one with an RGBA visual is faded by GTK itself.
void SetNativeOpacity(GtkWidget* widget, int alpha) {
    GdkWindow* native = gtk_widget_get_window(widget);
    if (native && gdk_window_get_visual(native) != gdk_screen_get_rgba_visual(gdk_window_get_screen(native)))
        gdk_window_set_opacity(native, alpha / 255.0);
}

// GTK does not pass an opacity set before realisation on to the window manager.
void SetOpacityOnRealize(GtkWidget* widget, gpointer) {
    const int alpha = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), kOpacityKey)) - 1;
    if (alpha >= 0)
        SetNativeOpacity(widget, alpha);
}

void ApplyOpacity(GtkWidget* widget, int alpha) {
    alpha = std::clamp(alpha, 0, 255);
    if (!g_object_get_data(G_OBJECT(widget), kOpacityKey))
        g_signal_connect_after(widget, "realize", G_CALLBACK(&SetOpacityOnRealize), nullptr);
    g_object_set_data(G_OBJECT(widget), kOpacityKey, GINT_TO_POINTER(alpha + 1));
    gtk_widget_set_opacity(widget, alpha / 255.0);
    SetNativeOpacity(widget, alpha);
}

const char kShapeKey[] = "tessivar-colour-key";

GtkWidget* NativeWidget(const wxTopLevelWindow* window) {
    return window ? static_cast<GtkWidget*>(window->GetHandle()) : nullptr;
}

// Keeps the X shape of one window equal to its content less the key colour.
// Owned by the window's GtkWidget (object data), so it goes with the window.
// Rebuilds run after GTK painted a frame: layout is settled then, so the whole
// window can be drawn once more into memory and scanned.
class ColourKeyShape : public wxEvtHandler {
public:
    ColourKeyShape(wxTopLevelWindow* window, const wxColour& key) : window_(window), key_(key) {
        Watch(window);
        window->Bind(wxEVT_SHOW, &ColourKeyShape::OnShow, this);
    }

    ~ColourKeyShape() override { DisconnectClock(); }

    /// Stops all work for the window; the object itself goes at the next idle
    /// time, so that its event bindings are not taken out of a window's
    /// handler table while that window may be dispatching an event (an
    /// "Embed to desktop" command releases and pins again in one handler).
    void Retire() {
        DisconnectClock();
        pending_ = false;
        window_ = nullptr;
        wxTheApp->ScheduleForDestruction(this);
    }

    void SetKey(const wxColour& key) {
        key_ = key;
        Schedule();
    }

    void Schedule() {
        wxTopLevelWindow* window = window_;
        GtkWidget* widget = NativeWidget(window);
        if (!widget)
            return;
        pending_ = true;
        // Not realised yet: the show event brings us back.
        GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
        if (!clock)
            return;
        if (clock != clock_) {
            DisconnectClock();
            clock_ = GDK_FRAME_CLOCK(g_object_ref(clock));
            afterPaint_ = g_signal_connect(clock, "after-paint", G_CALLBACK(&OnAfterPaint), this);
        }
        gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
    }

    // Every window of the tree repaints on its own; each may show or hide content.
    // Watching a window twice is harmless: the old bindings go first.
    void Watch(wxWindow* window) {
        window->Unbind(wxEVT_PAINT, &ColourKeyShape::OnPaint, this);
        window->Unbind(wxEVT_SIZE, &ColourKeyShape::OnSize, this);
        window->Bind(wxEVT_PAINT, &ColourKeyShape::OnPaint, this);
        window->Bind(wxEVT_SIZE, &ColourKeyShape::OnSize, this);
        for (wxWindow* child : window->GetChildren())
            if (!child->IsTopLevel())
                Watch(child);
    }

private:
    static void OnAfterPaint(GdkFrameClock*, gpointer self) {
        auto* shape = static_cast<ColourKeyShape*>(self);
        if (shape->pending_)
            shape->Rebuild();
    }

    void Rebuild() {
        pending_ = false;
        wxTopLevelWindow* window = window_;
        GtkWidget* widget = NativeWidget(window);
        if (!widget || !gtk_widget_get_mapped(widget))
            return;
        const int width = gtk_widget_get_allocated_width(widget);
        const int height = gtk_widget_get_allocated_height(widget);
        if (width <= 0 || height <= 0)
            return;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(surface);
        rendering_ = true;
        gtk_widget_draw(widget, cr);
        rendering_ = false;
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        // Nothing drawn means GTK refused (a resize still pending): keep the
        // old shape; the coming size or paint event schedules a new one.
        if (HasAnyDrawnPixel(surface)) {
            Shape shape = ContentShape(surface, key_);
            Display* display = nullptr;
            const Window xid = XWindowOf(widget, &display);
            if (xid != appliedTo_ || !SameShape(shape, applied_)) {
                SetXShape(widget, &shape);
                applied_ = std::move(shape);
                appliedTo_ = xid;
            }
        }
        cairo_surface_destroy(surface);
    }

    void OnPaint(wxPaintEvent& event) {
        event.Skip();
        // Our own drawing into memory paints the windows too.
        if (!rendering_)
            Schedule();
    }

    void OnSize(wxSizeEvent& event) {
        event.Skip();
        Schedule();
    }

    void OnShow(wxShowEvent& event) {
        event.Skip();
        if (event.IsShown())
            Schedule();
    }

    void DisconnectClock() {
        if (!clock_)
            return;
        // A destroyed window's clock may have dropped its handlers already.
        if (g_signal_handler_is_connected(clock_, afterPaint_))
            g_signal_handler_disconnect(clock_, afterPaint_);
        g_object_unref(clock_);
        clock_ = nullptr;
    }

    wxWeakRef<wxTopLevelWindow> window_;
    wxColour key_;
    bool pending_ = false;
    bool rendering_ = false;
    GdkFrameClock* clock_ = nullptr;
    gulong afterPaint_ = 0;
    Shape applied_;
    Window appliedTo_ = 0;  // a window realised anew has no shape yet
};

ColourKeyShape* FindShape(const wxTopLevelWindow* window) {
    GtkWidget* widget = NativeWidget(window);
    return widget ? static_cast<ColourKeyShape*>(g_object_get_data(G_OBJECT(widget), kShapeKey))
                  : nullptr;
}

void ClearColourKey(wxTopLevelWindow* window) {
    GtkWidget* widget = NativeWidget(window);
    ColourKeyShape* shape = FindShape(window);
    if (!widget || !shape)
        return;
    g_object_steal_data(G_OBJECT(widget), kShapeKey);
    shape->Retire();
    SetXShape(widget, nullptr);
}

}  // namespace

bool SetWindowAlpha(wxTopLevelWindow* window, int alpha) {
    wxCHECK_MSG(window, false, "no window");
    GtkWidget* widget = NativeWidget(window);
    if (!widget)
        return false;
    ClearColourKey(window);
    ApplyOpacity(widget, alpha);
    return true;
}

bool SetWindowColourKey(wxTopLevelWindow* window, const wxColour& key) {
    wxCHECK_MSG(window && key.IsOk(), false, "no window or no key colour");
    GtkWidget* widget = NativeWidget(window);
    if (!widget)
        return false;
    // Like a colour key elsewhere: what is not the key is fully opaque.
    ApplyOpacity(widget, 255);
    if (ColourKeyShape* shape = FindShape(window)) {
        shape->SetKey(key);
        return true;
    }
    auto* shape = new ColourKeyShape(window, key);
    g_object_set_data_full(G_OBJECT(widget), kShapeKey, shape,
                           [](gpointer p) { delete static_cast<ColourKeyShape*>(p); });
    shape->Schedule();
    return true;
}

bool HasWindowColourKey(const wxTopLevelWindow* window) {
    return FindShape(window) != nullptr;
}

void RequestShapeRebuild(wxTopLevelWindow* window) {
    if (ColourKeyShape* shape = FindShape(window)) {
        // Children added since the key was set are watched from now on.
        shape->Watch(window);
        shape->Schedule();
    }
}
