// The IP changer: named profiles for an Ethernet adapter (fixed addresses or
// DHCP), kept in the profile file and applied to the adapter.
#pragma once

#include "network/AdapterInfo.h"
#include "network/IpProfileFile.h"
#include "platform/AdapterConfig.h"

#include <wx/dialog.h>

#include <functional>
#include <memory>
#include <vector>

class wxBitmapComboBox;
class wxButton;
class wxListBox;
class wxRadioButton;
class wxSizer;
class wxStaticText;
class wxTextCtrl;

/// Makes the configurator that one Apply or Release works through.
using AdapterConfiguratorFactory = std::function<std::unique_ptr<platform::AdapterConfigurator>()>;

class lumatrelwDialog : public wxDialog {
public:
    /// Works on `adapters` (a copy of the adapter list, which the dialog
    /// never changes) and on the profile file in the working directory;
    /// Apply and Release go through configurators made by `configurators`.
    lumatrelwDialog(wxWindow* parent, std::vector<AdapterInfo> adapters,
                    AdapterConfiguratorFactory configurators = DefaultConfigurators());

    /// The system's configurator for every request.
    static AdapterConfiguratorFactory DefaultConfigurators();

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

    std::vector<AdapterInfo> adapters_;
    std::vector<wxString> labels_;  // the adapter box's entries
    AdapterConfiguratorFactory configurators_;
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
    std::vector<wxWindow*> ipGroup_;
    std::vector<wxWindow*> dnsGroup_;
};
