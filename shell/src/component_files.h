// The component files of the main program's installation: which file plays
// each component's part, and in which folder it lies.  Shared by the
// component check and the starter, which checks the libraries before the
// system's loader would refuse the main program without a word of ours.
#pragma once

namespace qxa {

#ifndef QX_VERSION_MAJOR
#error "QX_VERSION_MAJOR must name the project's major version"
#endif
#define QX_COMPONENT_TEXT(x) #x
// The file name a linked library is loaded by: "libQxaBase.so.15".
#define QX_SONAME(name, major) "lib" name ".so." QX_COMPONENT_TEXT(major)

enum class Folder { kProgram, kCommon, kBaseData };

// The components and the files that play their parts.  The framework's
// window, look, backup, report-viewer 2.0, form-editor and image libraries
// have no counterpart in this system and are not checked; the help menu and
// the record layouts, shared libraries of this system, are.
struct Component {
  const char* part;  // the component's part, as the product names it
  Folder folder;
  const char* file;
};
constexpr Component kComponents[] = {
    {"QXABASE.DLL", Folder::kCommon, QX_SONAME("QxaBase", QX_VERSION_MAJOR)},
    {"RAVADODO.DLL", Folder::kCommon, QX_SONAME("ravadodo", QX_VERSION_MAJOR)},
    {"BTRVC.DLL", Folder::kCommon, QX_SONAME("btrvc", QX_VERSION_MAJOR)},
    {"QXWREG.DLL", Folder::kCommon, QX_SONAME("QxWReg", QX_VERSION_MAJOR)},
    {"QXASCRNS.DLL", Folder::kBaseData, "qxascrns.ver"},
    {"QXA-1.DLL", Folder::kCommon, QX_SONAME("Qxa-1", QX_VERSION_MAJOR)},
    {"QXA-2.DLL", Folder::kCommon, QX_SONAME("Qxa-2", QX_VERSION_MAJOR)},
    {"QXA-3.DLL", Folder::kProgram, "libQxa-3.so"},
    {"QXA-4.DLL", Folder::kCommon, QX_SONAME("Qxa-4", QX_VERSION_MAJOR)},
    {"QXA-5.DLL", Folder::kCommon, QX_SONAME("Qxa-5", QX_VERSION_MAJOR)},
    {"QXA-6.DLL", Folder::kCommon, QX_SONAME("Qxa-6", QX_VERSION_MAJOR)},
    {"QXHLPMNU.DLL", Folder::kCommon, QX_SONAME("qxhlpmnu", QX_VERSION_MAJOR)},
    {"records", Folder::kCommon, QX_SONAME("qxrecords", QX_VERSION_MAJOR)},
};

}  // namespace qxa
