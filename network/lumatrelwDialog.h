// The IP changer: named profiles for an Ethernet adapter (fixed addresses or
// DHCP), kept in the profile file and applied to the adapter.
#pragma once

#include "network/AdapterConfigRunner.h"
#include "network/AdapterInfo.h"
#include "network/IpProfileFile.h"

#include <wx/dialog.h>

#include <optional>
#include <vector>

class wxBitmapComboBox;
class wxButton;
class wxListBox;
class wxRadioButton;
class wxSizer;
class wxStaticText;
class wxTextCtrl;

class lumatrelwDialog : public wxDialog {
public:
    /// Works on `adapters` (a copy of the adapter list, which the dialog
    /// never changes) and on the profile file in the working directory;
    /// Apply and Release run through `runner`, which must outlive the
    /// dialog. While a request of the runner runs, also one started before
    /// the dialog opened, the dialog shows it and starts no other.
    lumatrelwDialog(wxWindow* parent, std::vector<AdapterInfo> adapters, AdapterConfigRunner& runner);
    ~lumatrelwDialog() override;

    /// Shows `adapters` in place of the list the dialog had (the system's
    /// adapters changed); the picked adapter stays picked while it is there.
    void SetAdapters(std::vector<AdapterInfo> adapters);

    void OnProfileSelected();
    void OnDhcpIpSelected();
    void OnManualIpSelected();
    void OnDhcpDnsSelected();
    void OnManualDnsSelected();
    void OnNewProfile();
    void OnDeleteProfile();
    void OnSaveProfile();
    void OnApplyProfile();
    void OnReleaseIp();
    void OnCloseClicked();

private:
    void CreateControls();
    wxSizer* CreateFieldBox(std::initializer_list<std::pair<wxString, const char*>> rows,
                            std::vector<wxWindow*>& group, std::vector<wxTextCtrl*>& fields);
    void EnableGroup(const std::vector<wxWindow*>& group, bool enable);
    void LoadProfile();
    wxString SelectedProfile() const;
    void FillAdapterBox();
    int AdapterEntry(const wxString& text) const;
    const AdapterInfo* FindAdapter() const;
    wxString SelectedAdapterText() const;
    void ShowSaveFailure();
    // Shows that `request` runs (the buttons that would start another or
    // save wait for it), or, with none, that nothing runs.
    void ShowRunning(std::optional<AdapterRequest> request);
    void OnConfigured(AdapterConfiguredEvent& event);

    std::vector<AdapterInfo> adapters_;
    std::vector<wxString> labels_;  // the adapter box's entries
    AdapterConfigRunner& runner_;
    IpProfileFile profiles_;

    bool dhcpIp_ = true;
    bool dhcpDns_ = true;
    wxString ip_, networkMask_, gateway_, dns1_, dns2_;

    wxListBox* profileList_ = nullptr;
    wxBitmapComboBox* adapterBox_ = nullptr;
    wxRadioButton* dhcpIpRadio_ = nullptr;
    wxRadioButton* manualIpRadio_ = nullptr;
    wxRadioButton* dhcpDnsRadio_ = nullptr;
    wxRadioButton* manualDnsRadio_ = nullptr;
    wxTextCtrl* ipText_ = nullptr;
    wxTextCtrl* maskText_ = nullptr;
    wxTextCtrl* gatewayText_ = nullptr;
    wxTextCtrl* dns1Text_ = nullptr;
    wxTextCtrl* dns2Text_ = nullptr;
    wxStaticText* statusText_ = nullptr;
    wxButton* saveButton_ = nullptr;
    wxButton* applyButton_ = nullptr;
    wxButton* releaseButton_ = nullptr;
    std::vector<wxWindow*> ipGroup_;
    std::vector<wxWindow*> dnsGroup_;
};
