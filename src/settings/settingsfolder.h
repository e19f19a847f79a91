#pragma once
// Where the three settings files live, decided once at start:
//   - the program's own folder when this user can create files in it (a
//     copy unpacked anywhere keeps its settings beside itself), it is not
//     a system folder (see isSystemFolder: root can write in /usr/bin, but
//     settings do not belong there) and no one else can write in it (see
//     isShared: in /tmp another user could plant links or swap files);
//   - otherwise (a program installed under a read-only prefix such as /usr,
//     or one started from a shared folder) the user's configuration folder:
//     "$XDG_CONFIG_HOME/kvirlon/", or
//     "$HOME/.config/kvirlon/" when XDG_CONFIG_HOME is unset, empty or not
//     an absolute path. That folder is created, with any missing parents,
//     each with mode 0700 (folders already there are left as they are).
// Inputs are given, not read from the environment, so that every case can
// be tried. Paths are native bytes (UTF-8).

#include <string>

namespace kvirlon {

class SettingsFolder {
public:
    struct Choice {
        std::string folder;  // as choose() gives it
        // The program folder was writable but shared (isShared), so the
        // user's folder was taken instead.
        bool programFolderShared = false;
    };
    // What choose() decides, and why.
    static Choice decide(const std::string& programFolder, const char* xdgConfigHome,
                         const char* home);

    // The settings folder, ending in '/'. programFolder may be empty (the
    // system did not tell it); xdgConfigHome and home may be null (unset).
    // When the configuration folder cannot be created, or neither variable
    // names one, the result is still the folder the files belong in (the
    // program folder when there is no other), so that the first save
    // reports it ("Unable to write to <folder>lurven.ini"). Never throws
    // apart from std::bad_alloc.
    static std::string choose(const std::string& programFolder, const char* xdgConfigHome,
                              const char* home);

    // True when this process can create a file in `folder` right now: tried
    // with a file that is removed again (an unnamed one where the file
    // system allows), so read-only mounts, ACLs and root all count as they
    // really are.
    static bool isWritable(const std::string& folder);

    // True when a user other than the folder's owner and root may write in
    // it: group or others have the write bit (sticky or not), or its owner
    // is neither this user nor root. False when it cannot be looked at.
    static bool isShared(const std::string& folder);

    // True for a folder of the installed system, whose files belong to the
    // package manager: /usr, /bin, /sbin, /lib, /lib32, /lib64, /libx32, /opt
    // and everything under them. Judged on the path as given (the program
    // folder is a real path).
    static bool isSystemFolder(const std::string& folder);

    // The user's configuration folder for the program, ending in '/', as
    // described above; empty when neither variable names one.
    static std::string userFolder(const char* xdgConfigHome, const char* home);

    // Creates `folder` and its missing parents with mode 0700. True when it
    // is a folder afterwards.
    static bool createPrivate(const std::string& folder);
};

}  // namespace kvirlon
