/*
 * Builds and runs the IP changer dialog: a list of named profiles beside an adapter picker, plus
 * IP and DNS field groups that are each automatic or manual. Selecting a profile reads it from the
 * profile file and sets the controls through the same radio handlers a user click reaches, so the
 * IP/DNS coupling holds either way. Save copies the controls into the members (dhcpIp_, ip_, …)
 * and into the file. Apply saves first, then hands the adapter at the combo box's position and
 * those members to the shared runner. The runner reports the outcome with EVT_ADAPTER_CONFIGURED,
 * and ShowRunning keeps the starting and saving buttons disabled while any request runs, including
 * one started elsewhere.
 */
#include "network/lumatrelwDialog.h"

#include "core/ResourceArchive.h"
#include "network/AdapterConfigWriter.h"
#include "network/CAdapterList.h"
#include "platform/ReadOnlyBitmapComboBox.h"

#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/cursor.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

lumatrelwDialog::lumatrelwDialog(wxWindow* parent, std::vector<AdapterInfo> adapters,
                                 AdapterConfigRunner& runner)
    : wxDialog(parent, wxID_ANY, _("Lumatrel"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "wxID_ANY"),
      adapters_(std::move(adapters)),
      runner_(runner) {
    // The controls must exist first, because every later step in the constructor reads or fills
    // them.
    CreateControls();
    // The window icon is set only when the image loads; otherwise the dialog keeps the default
    // icon.
    const wxImage icon = LoadImage(resourceBase, "net32.ico");
    if (icon.IsOk()) {
        wxIcon dialogIcon;
        dialogIcon.CopyFromBitmap(wxBitmap(icon));
        SetIcon(dialogIcon);
    }

    FillAdapterBox();
    // The first adapter is picked so that SelectedAdapterText has a label to give below; with no
    // adapters it gives an empty text.
    if (!adapters_.empty()) adapterBox_->SetSelection(0);

    // The profile file is prepared with the picked adapter's label before its profile names are
    // listed.
    profiles_.EnsureExists(SelectedAdapterText());
    profileList_->Set(profiles_.Names());
    // SetSelection raises no wxEVT_LISTBOX, so the first profile is loaded by a direct call.
    if (profileList_->GetCount() > 0) {
        profileList_->SetSelection(0);
        LoadProfile();
    }

    // The handler is bound before the runner is told to report here, and ShowRunning then reflects
    // a request that was already running when the dialog opened.
    Bind(EVT_ADAPTER_CONFIGURED, &lumatrelwDialog::OnConfigured, this);
    runner_.Listen(this);
    ShowRunning(runner_.Running());
}

lumatrelwDialog::~lumatrelwDialog() {
    // Stops the runner's reports to this window before it is destroyed; OnCloseClicked does the
    // same earlier when Close is clicked.
    runner_.Unlisten(this);
}

void lumatrelwDialog::CreateControls() {
    // The fixed 176 x 351 size sets the list's width in the columns; the scroll bar appears only
    // when the names overflow it.
    profileList_ = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(176, 351), 0, nullptr,
                                 wxLB_SINGLE | wxLB_NEEDED_SB, wxDefaultValidator, "ID_LISTBOX_PROFILE");
    adapterBox_ = new ReadOnlyBitmapComboBox(this, wxSize(404, 32), "ID_BITMAP_COMBOBOX_ADAPTER");
    dhcpIpRadio_ = new wxRadioButton(this, wxID_ANY, _("Obtain an IP address automatically"),
                                     wxDefaultPosition, wxDefaultSize, wxRB_GROUP, wxDefaultValidator,
                                     "ID_RADIOBUTTON_DHCP_IP");
    manualIpRadio_ = new wxRadioButton(this, wxID_ANY, _("Use the following IP address:"),
                                       wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                       "ID_RADIOBUTTON_MANUAL_IP");
    std::vector<wxTextCtrl*> ipFields;
    wxSizer* ipBox = CreateFieldBox({{_("IP address:"), "IP"},
                                     {_("Subnet Mask:"), "NETWORK_MASK"},
                                     {_("Default gateway:"), "GATEWAY"}},
                                    ipGroup_, ipFields);
    // CreateFieldBox appends one field per row in row order, so indexes 0, 1 and 2 are the IP,
    // mask and gateway fields.
    ipText_ = ipFields[0];
    maskText_ = ipFields[1];
    gatewayText_ = ipFields[2];
    dhcpDnsRadio_ = new wxRadioButton(this, wxID_ANY, _("Obtain DNS server address automatically"),
                                      wxDefaultPosition, wxDefaultSize, wxRB_GROUP,
                                      wxDefaultValidator, "ID_RADIOBUTTON_DHCP_DNS");
    manualDnsRadio_ = new wxRadioButton(this, wxID_ANY, _("Use the following DNS server address:"),
                                        wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                        "ID_RADIOBUTTON_MANUAL_DNS");
    std::vector<wxTextCtrl*> dnsFields;
    wxSizer* dnsBox = CreateFieldBox({{_("Preferred DNS server:"), "PRIMARY_DNS"},
                                      {_("Alternate DNS server:"), "SECOND_DNS"}},
                                     dnsGroup_, dnsFields);
    dns1Text_ = dnsFields[0];
    dns2Text_ = dnsFields[1];

    wxBoxSizer* right = new wxBoxSizer(wxVERTICAL);
    right->Add(adapterBox_, wxSizerFlags().Expand().Border(wxBOTTOM));
    right->Add(dhcpIpRadio_, wxSizerFlags().Border(wxTOP | wxBOTTOM, 2));
    right->Add(manualIpRadio_, wxSizerFlags().Border(wxTOP | wxBOTTOM, 2));
    right->Add(ipBox, wxSizerFlags().Expand().Border(wxBOTTOM));
    right->Add(dhcpDnsRadio_, wxSizerFlags().Border(wxTOP | wxBOTTOM, 2));
    right->Add(manualDnsRadio_, wxSizerFlags().Border(wxTOP | wxBOTTOM, 2));
    right->Add(dnsBox, wxSizerFlags().Expand());
    // What Apply or Release is doing or came to; one line, empty at first.
    statusText_ = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                   wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END, "ID_STATICTEXT_STATUS");
    // A minimum of one text line keeps a row for the label while it is still empty when
    // SetSizerAndFit sizes the dialog; wxST_NO_AUTORESIZE stops later labels from resizing it.
    statusText_->SetMinSize(wxSize(-1, statusText_->GetCharHeight()));
    right->Add(statusText_, wxSizerFlags().Expand().Border(wxTOP));

    wxBoxSizer* columns = new wxBoxSizer(wxHORIZONTAL);
    columns->Add(profileList_, wxSizerFlags().Expand().Border(wxRIGHT));
    columns->Add(right, wxSizerFlags(1).Expand());

    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    // Creates a button in the bottom row and binds its click to a member handler; a null handler
    // leaves the button without a binding.
    auto addButton = [&](const wxString& label, const char* name, void (lumatrelwDialog::*handler)()) {
        wxButton* button = new wxButton(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                                        wxDefaultValidator, name);
        buttons->Add(button, wxSizerFlags().Border(wxLEFT | wxRIGHT, 2));
        if (handler) button->Bind(wxEVT_BUTTON, [this, handler](wxCommandEvent&) { (this->*handler)(); });
        return button;
    };
    addButton(_("New profile"), "ID_BUTTON_NEW_PROFILE", &lumatrelwDialog::OnNewProfile);
    addButton(_("Delete profile"), "ID_BUTTON_DELETE_PROFILE", &lumatrelwDialog::OnDeleteProfile);
    saveButton_ = addButton(_("Save profile"), "ID_BUTTON_SAVE_PROFILE", &lumatrelwDialog::OnSaveProfile);
    applyButton_ = addButton(_("Apply"), "ID_BUTTON_SUBMIT", &lumatrelwDialog::OnApplyProfile);
    releaseButton_ = addButton(_("Release IP"), "ID_BUTTON_RELEASE_IP", &lumatrelwDialog::OnReleaseIp);
    // The About button is created but hidden, so it takes no space in the row.
    addButton(_("About"), "ID_BUTTON_ABOUT", nullptr)->Hide();
    // Escape and the close box act as "Close" does.
    SetEscapeId(addButton(_("Close"), "ID_BUTTON_EXIT", &lumatrelwDialog::OnCloseClicked)->GetId());

    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    top->Add(columns, wxSizerFlags(1).Expand().Border());
    top->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL,
                              "ID_STATICLINE2"),
             wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT));
    top->Add(buttons, wxSizerFlags().Center().Border());
    // The dialog takes the minimum size of the whole sizer tree, which includes the fixed sizes of
    // the list and the combo box.
    SetSizerAndFit(top);
    CentreOnScreen();

    // Both automatic choices are selected at the start: both groups are off.
    dhcpIpRadio_->SetValue(true);
    dhcpDnsRadio_->SetValue(true);
    // Disabled groups match the selected automatic radios; SetValue raises no radio event, so the
    // handlers are not reached here.
    EnableGroup(ipGroup_, false);
    EnableGroup(dnsGroup_, false);

    profileList_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnProfileSelected(); });
    dhcpIpRadio_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnDhcpIpSelected(); });
    manualIpRadio_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnManualIpSelected(); });
    dhcpDnsRadio_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnDhcpDnsSelected(); });
    manualDnsRadio_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnManualDnsSelected(); });
}

// An unlabeled box with a label and a stretching field in each row; the
// labels are numbered on from ID_STATICTEXT2 across the boxes.
wxSizer* lumatrelwDialog::CreateFieldBox(std::initializer_list<std::pair<wxString, const char*>> rows,
                                         std::vector<wxWindow*>& group,
                                         std::vector<wxTextCtrl*>& fields) {
    // Label numbers continue across both boxes because the IP box is built first: its three labels
    // get 2, 3 and 4, and the DNS labels get 5 and 6.
    static const int kFirstLabelNumber = 2;
    wxStaticBoxSizer* box = new wxStaticBoxSizer(wxVERTICAL, this);
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, wxSize(8, 4));
    grid->AddGrowableCol(1);
    for (const auto& [label, field] : rows) {
        // Each earlier row put a label and a field into ipGroup_ or dnsGroup_, so half their
        // combined size is the count of earlier rows. For the DNS box's second row, ipGroup_ holds
        // 6 and dnsGroup_ holds 2, giving 2 + 8 / 2 = 6.
        const int number = kFirstLabelNumber + static_cast<int>(ipGroup_.size() + dnsGroup_.size()) / 2;
        wxStaticText* text = new wxStaticText(box->GetStaticBox(), wxID_ANY, label, wxDefaultPosition,
                                              wxDefaultSize, 0, wxString::Format("ID_STATICTEXT%d", number));
        wxTextCtrl* entry = new wxTextCtrl(box->GetStaticBox(), wxID_ANY, wxString(), wxDefaultPosition,
                                           wxDefaultSize, 0, wxDefaultValidator,
                                           wxString("ID_TEXTCTRL_") + field);
        grid->Add(text, wxSizerFlags().CenterVertical());
        grid->Add(entry, wxSizerFlags().Expand());
        // Label and field both join the group so EnableGroup greys them together; only the field
        // goes into `fields`.
        group.push_back(text);
        group.push_back(entry);
        fields.push_back(entry);
    }
    box->Add(grid, wxSizerFlags().Expand().Border(wxALL, 4));
    return box;
}

void lumatrelwDialog::EnableGroup(const std::vector<wxWindow*>& group, bool enable) {
    // The radio buttons are in neither group, so they stay usable while their fields are disabled.
    for (wxWindow* window : group) window->Enable(enable);
}

void lumatrelwDialog::OnProfileSelected() {
    LoadProfile();
}

void lumatrelwDialog::OnDhcpIpSelected() {
    EnableGroup(ipGroup_, false);
    dhcpIp_ = true;
}

void lumatrelwDialog::OnManualIpSelected() {
    EnableGroup(ipGroup_, true);
    dhcpIp_ = false;
    // A fixed address always comes with fixed DNS servers.
    manualDnsRadio_->SetValue(true);
    // SetValue raises no event, so the DNS handler is called directly to enable the DNS fields and
    // clear dhcpDns_.
    OnManualDnsSelected();
}

void lumatrelwDialog::OnDhcpDnsSelected() {
    EnableGroup(dnsGroup_, false);
    dhcpDns_ = true;
    // DNS servers from DHCP need an address from DHCP.
    dhcpIp_ = true;
    dhcpIpRadio_->SetValue(true);
    // The IP handler disables the IP fields that OnManualIpSelected may have enabled.
    OnDhcpIpSelected();
}

void lumatrelwDialog::OnManualDnsSelected() {
    EnableGroup(dnsGroup_, true);
    dhcpDns_ = false;
}

void lumatrelwDialog::FillAdapterBox() {
    adapterBox_->Clear();
    // labels_ holds the box's entries, which SelectedAdapterText and AdapterEntry read by
    // position.
    labels_ = AdapterLabels(adapters_);
    for (const wxString& label : labels_) adapterBox_->Append(label, wxNullBitmap);
}

void lumatrelwDialog::SetAdapters(std::vector<AdapterInfo> adapters) {
    // The user's pick stays while its adapter does.
    const AdapterInfo* picked = FindAdapter();
    const wxString pickedName = picked ? picked->name : wxString();
    adapters_ = std::move(adapters);
    FillAdapterBox();
    // When the old adapter is gone the first entry is picked, and an empty list leaves no
    // selection. The loop does not stop at a match, so if several adapters share the name the last
    // one is picked.
    int entry = adapters_.empty() ? wxNOT_FOUND : 0;
    for (size_t i = 0; i < adapters_.size(); ++i)
        if (!pickedName.empty() && adapters_[i].name == pickedName) entry = static_cast<int>(i);
    adapterBox_->SetSelection(entry);
}

int lumatrelwDialog::AdapterEntry(const wxString& text) const {
    // The entry of that text; else an adapter of that description (saved
    // before another adapter shared it); else the adapter that the text
    // names as "description (name)" (saved while another one shared it).
    const std::function<bool(size_t)> matches[] = {
        [&](size_t i) { return labels_[i].CmpNoCase(text) == 0; },
        [&](size_t i) { return adapters_[i].description.CmpNoCase(text) == 0; },
        [&](size_t i) { return NamedLabel(adapters_[i]).CmpNoCase(text) == 0; },
    };
    // Each test runs over every adapter before the next test starts, so an exact entry match at
    // any position wins over a description match at an earlier one; all comparisons ignore case.
    for (const auto& match : matches)
        for (size_t i = 0; i < adapters_.size(); ++i)
            if (match(i)) return static_cast<int>(i);
    return wxNOT_FOUND;
}

void lumatrelwDialog::LoadProfile() {
    IpProfile profile;
    // When Read fails the controls keep what they showed.
    if (!profiles_.Read(SelectedProfile(), profile)) return;
    const int entry = AdapterEntry(profile.adapterDescription);
    // A saved adapter that is not in the current list leaves the adapter box as it was.
    if (entry != wxNOT_FOUND) adapterBox_->SetSelection(entry);
    dhcpIp_ = profile.dhcpIp;
    dhcpDns_ = profile.dhcpDns;
    if (dhcpIp_) {
        dhcpIpRadio_->SetValue(true);
        OnDhcpIpSelected();
    } else {
        manualIpRadio_->SetValue(true);
        ip_ = profile.ip;
        networkMask_ = profile.networkMask;
        gateway_ = profile.gateway;
        // ChangeValue fills the fields without raising text events.
        ipText_->ChangeValue(ip_);
        maskText_->ChangeValue(networkMask_);
        gatewayText_->ChangeValue(gateway_);
        OnManualIpSelected();
    }
    // The DNS step runs after the IP step, and its handler can change the IP choice. A profile
    // with a fixed address but DHCP DNS ends with both choices automatic, because
    // OnDhcpDnsSelected switches the IP radio back.
    if (dhcpDns_) {
        dhcpDnsRadio_->SetValue(true);
        OnDhcpDnsSelected();
    } else {
        manualDnsRadio_->SetValue(true);
        dns1_ = profile.dns1;
        dns2_ = profile.dns2;
        dns1Text_->ChangeValue(dns1_);
        dns2Text_->ChangeValue(dns2_);
        OnManualDnsSelected();
    }
}

wxString lumatrelwDialog::SelectedProfile() const {
    const int selection = profileList_->GetSelection();
    // An empty name stands for no selected profile.
    return selection == wxNOT_FOUND ? wxString() : profileList_->GetString(selection);
}

const AdapterInfo* lumatrelwDialog::FindAdapter() const {
    // By position: two adapters may share a description.
    const int entry = adapterBox_->GetSelection();
    // Returns null for wxNOT_FOUND (-1) or for a position past the end of the list.
    return entry >= 0 && static_cast<size_t>(entry) < adapters_.size() ? &adapters_[entry] : nullptr;
}

wxString lumatrelwDialog::SelectedAdapterText() const {
    const int entry = adapterBox_->GetSelection();
    return entry >= 0 && static_cast<size_t>(entry) < labels_.size() ? labels_[entry] : wxString();
}

void lumatrelwDialog::ShowSaveFailure() {
    wxMessageBox(_("The profiles could not be saved."), _("Message"), wxOK | wxICON_WARNING | wxCENTRE,
                 this);
}

void lumatrelwDialog::OnSaveProfile() {
    IpProfile profile;
    // Where two adapters share a description, the entry's text tells them apart.
    profile.adapterDescription = SelectedAdapterText();
    // At save time the radios are read, not the stored flags.
    dhcpIp_ = dhcpIpRadio_->GetValue();
    dhcpDns_ = dhcpDnsRadio_->GetValue();
    profile.dhcpIp = dhcpIp_;
    profile.dhcpDns = dhcpDns_;
    // Fields of an automatic group are not read: the members keep their earlier values, and the
    // profile keeps what a new IpProfile starts with.
    if (!dhcpIp_) {
        ip_ = ipText_->GetValue();
        networkMask_ = maskText_->GetValue();
        gateway_ = gatewayText_->GetValue();
        profile.ip = ip_;
        profile.networkMask = networkMask_;
        profile.gateway = gateway_;
    }
    if (!dhcpDns_) {
        dns1_ = dns1Text_->GetValue();
        dns2_ = dns2Text_->GetValue();
        profile.dns1 = dns1_;
        profile.dns2 = dns2_;
    }
    // A failed save only warns; OnApplyProfile still goes on to apply.
    if (!profiles_.Save(SelectedProfile(), profile)) ShowSaveFailure();
}

void lumatrelwDialog::OnApplyProfile() {
    // One configuration at a time; nothing is saved by an Apply that cannot run.
    if (runner_.Running()) return;
    // Saving first also refreshes dhcpIp_, ip_ and the other members from the controls, and the
    // request below is built from those members.
    OnSaveProfile();
    const AdapterInfo* adapter = FindAdapter();
    if (!adapter) {
        wxMessageBox(_("Can't find adapter!"), _("Message"), wxOK | wxCENTRE, this);
        return;
    }
    // A false result means the runner started nothing, so the buttons stay enabled.
    if (!runner_.Apply(*adapter, {dhcpIp_, dhcpDns_, ip_, networkMask_, gateway_, dns1_, dns2_})) {
        wxLogError("%s", _("Can't create thread!"));
        return;
    }
    ShowRunning(AdapterRequest::Apply);
}

void lumatrelwDialog::OnReleaseIp() {
    if (runner_.Running()) return;
    const AdapterInfo* adapter = FindAdapter();
    // Without a picked adapter, Release returns without any message, unlike Apply.
    if (!adapter) return;
    if (!runner_.Release(*adapter)) {
        wxLogError("%s", _("Can't create thread!"));
        return;
    }
    ShowRunning(AdapterRequest::Release);
}

void lumatrelwDialog::ShowRunning(std::optional<AdapterRequest> request) {
    const bool idle = !request;
    // A disabled button would take the keyboard with it, and Escape too:
    // the profile list keeps it, where a key starts nothing.
    if (!idle) profileList_->SetFocus();
    // Only Save, Apply and Release wait; New, Delete, Close and the profile list stay usable.
    for (wxButton* button : {saveButton_, applyButton_, releaseButton_}) button->Enable(idle);
    // The rest of the dialog still takes input: an arrow with a watch.
    SetCursor(idle ? wxNullCursor : wxCursor(wxCURSOR_ARROWWAIT));
    // With no request the status line keeps its last text, such as the outcome that OnConfigured
    // set.
    if (request == AdapterRequest::Apply)
        statusText_->SetLabel(_("Applying the profile to the adapter..."));
    else if (request == AdapterRequest::Release)
        statusText_->SetLabel(_("Releasing the IP address..."));
}

void lumatrelwDialog::OnConfigured(AdapterConfiguredEvent& event) {
    // The runner is asked again instead of relying on the event, because another dialog may
    // already have started the next request.
    ShowRunning(runner_.Running());
    if (runner_.Running()) return;  // another dialog has started the next one
    // Failed() holds what did not succeed; an empty result means the whole request worked.
    const bool applied = event.Request() == AdapterRequest::Apply;
    if (event.Failed().empty()) {
        statusText_->SetLabel(applied ? _("The profile was applied to the adapter.")
                                      : _("The IP address was released."));
        return;
    }
    statusText_->SetLabel(applied ? _("The profile was not applied completely.")
                                  : _("The IP address was not released."));
    // A failure always updates the status line, but the message box appears only when the event
    // asks for a report.
    if (event.Report())
        wxMessageBox(FailureMessage(event.Failed()), _("Message"), wxOK | wxICON_WARNING | wxCENTRE,
                     this);
}

void lumatrelwDialog::OnNewProfile() {
    wxTextEntryDialog ask(this, _("Please input profile name:"), _("New profile"), "New profile",
                          wxOK | wxCANCEL | wxCENTRE);
    if (ask.ShowModal() != wxID_OK) return;
    const wxString name = ask.GetValue();
    if (!IpProfileFile::IsUsableName(name)) {
        wxMessageBox(_("A profile name can't contain \"/\", \"[\", \"]\" or control characters such as a line "
                       "break, and can't be \".\" or \"..\"."),
                     _("Message"), wxOK | wxCENTRE, this);
        return;
    }
    // FindString with false ignores case, so typing "home" selects an existing "Home" instead of
    // adding a second entry. The name is only listed and reaches the file on Save or Apply.
    // SetSelection raises no event, so the controls keep the previous profile's values, ready to
    // be saved under the new name.
    int entry = profileList_->FindString(name, false);
    if (entry == wxNOT_FOUND) entry = profileList_->Append(name);
    profileList_->SetSelection(entry);
}

void lumatrelwDialog::OnDeleteProfile() {
    const int selection = profileList_->GetSelection();
    if (selection == wxNOT_FOUND) return;
    // The file is changed first and the list only after, so a failed delete leaves the list
    // matching the file.
    if (!profiles_.Delete(profileList_->GetString(selection))) {
        ShowSaveFailure();
        return;
    }
    profileList_->Delete(selection);
    // The previous entry is selected: deleting entry 2 of 4 selects entry 1, and deleting entry 0
    // selects the new first entry. No selection event follows, so the controls keep the deleted
    // profile's values.
    if (profileList_->GetCount() > 0) profileList_->SetSelection(selection > 0 ? selection - 1 : 0);
}

void lumatrelwDialog::OnCloseClicked() {
    // A request still running goes on without the dialog; its outcome is
    // no longer shown here.
    runner_.Unlisten(this);
    profiles_.DiscardBackup();
    // wxID_CLOSE becomes the dialog's return code.
    EndDialog(wxID_CLOSE);
}
