// Moving a borderless top-level window by dragging chosen parts of it.
#pragma once

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/weakref.h>

class wxTopLevelWindow;
class wxWindow;

/// Lets the user move a top-level window by pressing the left button on one of
/// its handles (the window itself or chosen descendants) and dragging: once
/// the pointer has moved past the drag threshold, the window manager takes
/// over the move. Presses, clicks and double clicks still reach the handles.
/// Keep it alive as long as the window (a member of the window's class).
class MoveDragger : public wxEvtHandler {
public:
    explicit MoveDragger(wxTopLevelWindow* window);
    ~MoveDragger() override;
    MoveDragger(const MoveDragger&) = delete;
    MoveDragger& operator=(const MoveDragger&) = delete;

    /// A left press on `handle` (the window or one of its descendants) may start a move.
    void AddHandle(wxWindow* handle);
    /// `AddHandle` for `handle` and every descendant it has now.
    void AddHandleWithChildren(wxWindow* handle);
    /// Presses on `handle` no longer start a move.
    void RemoveHandle(wxWindow* handle);

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void BeginMove(wxMouseEvent& event);

    wxWeakRef<wxTopLevelWindow> window_;
    wxWeakRef<wxWindow> pressed_;  // the handle holding the left button, if any
    wxPoint pressAt_;              // where it was pressed, in screen coordinates
};
