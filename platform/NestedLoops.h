// The nested event loops the toolkit runs for popup menus, modal dialogs and
// message boxes, as the program's way out needs to see and end them.
#pragma once

class wxDialog;

/// Whether the caller runs inside a nested event loop (a popup menu, a modal
/// dialog, a message box) rather than straight from the main loop.
bool InNestedLoop();

/// Closes every popup menu on the screen as Escape would; false when none
/// was open.
bool CancelPopupMenus();

/// Whether `dialog` is a dialog the desktop runs itself (a message box) and
/// is on the screen now.
bool NativeDialogShowing(wxDialog* dialog);

/// Dismisses such a dialog as its window's close button would, so that it
/// returns wxID_CANCEL; false when `dialog` is not one or is not showing.
bool DismissNativeDialog(wxDialog* dialog);
