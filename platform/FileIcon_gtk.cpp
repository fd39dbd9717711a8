/*
 * Renders a file's icon at a requested pixel size: IconOf picks a GIcon, the default GTK icon
 * theme resolves it at that size, and ImageFromPixbuf copies the result into a wxImage pixel by
 * pixel. Each GObject reference taken is released on every path, and a null result at any step
 * yields the null bitmap.
 */
#include "platform/FileIcon.h"

#include <wx/image.h>

#include <gio/gdesktopappinfo.h>
#include <gtk/gtk.h>

namespace {

// The icon GIO names for the file (a new reference), or null.
GIcon* IconOf(const wxString& path) {
    const wxScopedCharBuffer name = path.fn_str();
    // The suffix alone decides: an entry GIO cannot read, or one with no icon, gives null rather
    // than its content-type icon.
    if (path.EndsWith(".desktop")) {
        GIcon* icon = nullptr;
        if (GDesktopAppInfo* app = g_desktop_app_info_new_from_filename(name)) {
            // The app's icon is borrowed, so it is referenced before the app is released.
            if (GIcon* own = g_app_info_get_icon(G_APP_INFO(app)))
                icon = G_ICON(g_object_ref(own));
            g_object_unref(app);
        }
        return icon;
    }

    GFile* file = g_file_new_for_path(name);
    GFileInfo* info = g_file_query_info(
        file, G_FILE_ATTRIBUTE_STANDARD_ICON "," G_FILE_ATTRIBUTE_STANDARD_IS_SYMLINK,
        G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    g_object_unref(file);
    if (!info)
        return nullptr;
    GIcon* icon = nullptr;
    // The type icon belongs to info, so it is referenced or wrapped before info is freed below.
    if (GIcon* typeIcon = g_file_info_get_icon(info)) {
        if (g_file_info_get_is_symlink(info)) {
            // A link shows as a link, as the file manager draws it.
            GIcon* emblemIcon = g_themed_icon_new("emblem-symbolic-link");
            GEmblem* emblem = g_emblem_new(emblemIcon);
            icon = g_emblemed_icon_new(typeIcon, emblem);
            g_object_unref(emblem);
            g_object_unref(emblemIcon);
        } else {
            icon = G_ICON(g_object_ref(typeIcon));
        }
    }
    g_object_unref(info);
    return icon;
}

wxImage ImageFromPixbuf(GdkPixbuf* pixbuf) {
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool hasAlpha = gdk_pixbuf_get_has_alpha(pixbuf);
    // Only 8-bit samples with at least three channels are copied; anything else gives an invalid
    // image and so the null bitmap.
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels < 3)
        return wxImage();
    // Rows may be padded, so each row starts at y * stride.
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);

    wxImage image(width, height, false);
    if (hasAlpha)
        image.InitAlpha();
    for (int y = 0; y < height; ++y) {
        const guchar* p = pixels + y * stride;
        for (int x = 0; x < width; ++x, p += channels) {
            image.SetRGB(x, y, p[0], p[1], p[2]);
            if (hasAlpha)
                image.SetAlpha(x, y, p[3]);
        }
    }
    return image;
}

}  // namespace

wxBitmap SmallFileIcon(const wxString& path, int size) {
    GIcon* icon = IconOf(path);
    if (!icon)
        return wxBitmap();
    wxBitmap bitmap;
    // wx's own MIME icon lookup gives 32 pixels only; the theme renders any size.
    GtkIconInfo* info = gtk_icon_theme_lookup_by_gicon(gtk_icon_theme_get_default(), icon, size,
                                                       GTK_ICON_LOOKUP_FORCE_SIZE);
    // With FORCE_SIZE the image is scaled to exactly size, so 16 gives 16 x 16; a failed lookup
    // leaves the null bitmap.
    if (info) {
        if (GdkPixbuf* pixbuf = gtk_icon_info_load_icon(info, nullptr)) {
            const wxImage image = ImageFromPixbuf(pixbuf);
            if (image.IsOk())
                bitmap = wxBitmap(image);
            g_object_unref(pixbuf);
        }
        g_object_unref(info);
    }
    g_object_unref(icon);
    return bitmap;
}
