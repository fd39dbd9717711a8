# Third-party libraries, all from the distribution's packages.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS richtext html xml adv net core base)
find_package(PkgConfig REQUIRED)
pkg_check_modules(WXSQLITE3 REQUIRED IMPORTED_TARGET wxsqlite3-3.2)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(GLIB2 REQUIRED IMPORTED_TARGET glib-2.0)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
pkg_check_modules(X11LIBS REQUIRED IMPORTED_TARGET x11 xext xscrnsaver)
# iCalendar files of public holidays.
pkg_check_modules(LIBICAL REQUIRED IMPORTED_TARGET libical)
# The tray menu as StatusNotifierItem hosts read it.
pkg_check_modules(DBUSMENU REQUIRED IMPORTED_TARGET dbusmenu-glib-0.4)
find_package(Threads REQUIRED)

# wxWidgets as one target, with its headers treated as system headers so that
# our warnings stay about our code.
add_library(tessivar_wx INTERFACE)
target_include_directories(tessivar_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(tessivar_wx INTERFACE ${wxWidgets_DEFINITIONS}
  $<$<CONFIG:Debug>:${wxWidgets_DEFINITIONS_DEBUG}>)
target_compile_options(tessivar_wx INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(tessivar_wx INTERFACE ${wxWidgets_LIBRARIES} Threads::Threads)
