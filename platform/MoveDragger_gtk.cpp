#include "platform/MoveDragger.h"

#include <wx/toplevel.h>
#include <wx/window.h>

#include <gtk/gtk.h>

MoveDragger::MoveDragger(wxTopLevelWindow* window) : window_(window) {}

// Bindings on handles that outlive us are removed by wxEvtHandler itself.
MoveDragger::~MoveDragger() = default;

void MoveDragger::AddHandle(wxWindow* handle) {
    if (!handle)
        return;
    RemoveHandle(handle);
    handle->Bind(wxEVT_LEFT_DOWN, &MoveDragger::OnLeftDown, this);
    handle->Bind(wxEVT_LEFT_DCLICK, &MoveDragger::OnLeftDown, this);
    handle->Bind(wxEVT_MOTION, &MoveDragger::OnMotion, this);
    handle->Bind(wxEVT_LEFT_UP, &MoveDragger::OnLeftUp, this);
}

void MoveDragger::AddHandleWithChildren(wxWindow* handle) {
    if (!handle)
        return;
    AddHandle(handle);
    for (wxWindow* child : handle->GetChildren())
        if (!child->IsTopLevel())
            AddHandleWithChildren(child);
}

void MoveDragger::RemoveHandle(wxWindow* handle) {
    if (!handle)
        return;
    handle->Unbind(wxEVT_LEFT_DOWN, &MoveDragger::OnLeftDown, this);
    handle->Unbind(wxEVT_LEFT_DCLICK, &MoveDragger::OnLeftDown, this);
    handle->Unbind(wxEVT_MOTION, &MoveDragger::OnMotion, this);
    handle->Unbind(wxEVT_LEFT_UP, &MoveDragger::OnLeftUp, this);
    if (pressed_ == handle)
        pressed_ = nullptr;
}

void MoveDragger::OnLeftDown(wxMouseEvent& event) {
    event.Skip();
    auto* handle = static_cast<wxWindow*>(event.GetEventObject());
    pressed_ = handle;
    pressAt_ = handle->ClientToScreen(event.GetPosition());
}

void MoveDragger::OnMotion(wxMouseEvent& event) {
    event.Skip();
    wxWindow* handle = pressed_;
    if (!handle || handle != event.GetEventObject())
        return;
    if (!event.LeftIsDown()) {
        pressed_ = nullptr;
        return;
    }
    const wxPoint now = handle->ClientToScreen(event.GetPosition());
    // The desktop's own drag threshold tells a click from a drag.
    if (gtk_drag_check_threshold(static_cast<GtkWidget*>(handle->GetHandle()), pressAt_.x,
                                 pressAt_.y, now.x, now.y))
        BeginMove(event);
}

void MoveDragger::OnLeftUp(wxMouseEvent& event) {
    event.Skip();
    pressed_ = nullptr;
}

void MoveDragger::BeginMove(wxMouseEvent& event) {
    pressed_ = nullptr;
    wxTopLevelWindow* window = window_;
    if (!window)
        return;
    auto* widget = static_cast<GtkWidget*>(window->GetHandle());
    if (!widget || !gtk_widget_get_realized(widget))
        return;
    // The window manager grabs the pointer for the move, which silently ends a
    // capture of ours: end it properly and tell its owner, as wx would.
    if (wxWindow* captured = wxWindow::GetCapture()) {
        if (wxGetTopLevelParent(captured) == window) {
            captured->ReleaseMouse();
            wxMouseCaptureLostEvent lost(captured->GetId());
            lost.SetEventObject(captured);
            captured->GetEventHandler()->ProcessEvent(lost);
        }
    }
    // The press point anchors the move, so the window keeps its offset to the
    // pointer as if the press itself had been on a caption.
    gtk_window_begin_move_drag(GTK_WINDOW(widget), 1, pressAt_.x, pressAt_.y,
                               static_cast<guint32>(event.GetTimestamp()));
}
