#include <wx/app.h>
#include <wx/frame.h>
class DeskvioApp : public wxApp { public: bool OnInit() override { return false; } };
wxIMPLEMENT_APP(DeskvioApp);
