#!/usr/bin/env python3
"""The Debian package as a user gets it: builds it with CPack, installs it with
dpkg on this machine, compares a pair with /usr/bin/kvirlon-cli, starts
/usr/bin/kvirlon as an ordinary user (uid 65534 with a home folder of its
own) on a private Xvfb display, closes the window and finds the three
settings files in that user's ~/.config/kvirlon/, then removes the package
and checks that none of its files is left.

Needs root (dpkg); exits with 77 (skipped) otherwise. The package is removed
again whatever happens once it has been installed.
"""

import argparse
import glob
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

NOBODY = 65534
SKIPPED = 77


def run(*args, **kwargs):
    kwargs.setdefault("capture_output", True)
    kwargs.setdefault("text", True)
    kwargs.setdefault("timeout", 600)
    return subprocess.run(list(args), **kwargs)


def check(result, what):
    if result.returncode != 0:
        raise AssertionError(f"{what} failed ({result.returncode}):\n{result.stdout}\n{result.stderr}")
    return result


def build_package(build_dir):
    """Runs cpack; returns the path of the .deb, checked by name."""
    for old in glob.glob(os.path.join(build_dir, "kvirlon_*.deb")):
        os.remove(old)
    check(run("cpack", "-G", "DEB", cwd=build_dir), "cpack -G DEB")
    debs = glob.glob(os.path.join(build_dir, "kvirlon_*.deb"))
    if len(debs) != 1:
        raise AssertionError(f"expected one kvirlon_*.deb, found {debs}")
    deb = debs[0]
    version = check(run("dpkg-deb", "-f", deb, "Version"), "dpkg-deb").stdout.strip()
    arch = check(run("dpkg", "--print-architecture"), "dpkg").stdout.strip()
    expected = f"kvirlon_{version}_{arch}.deb"
    if os.path.basename(deb) != expected:
        raise AssertionError(f"package named {os.path.basename(deb)}, expected {expected}")
    return deb


def check_control(deb):
    fields = {}
    for name in ("Package", "Section", "Maintainer", "Depends", "Description"):
        fields[name] = check(run("dpkg-deb", "-f", deb, name), "dpkg-deb -f").stdout.strip()
    if fields["Package"] != "kvirlon" or fields["Section"] != "utils" or not fields["Maintainer"]:
        raise AssertionError(f"control fields: {fields}")
    # Found by dpkg-shlibdeps from the programs' libraries.
    for lib in ("libc6", "libqt6widgets6", "libstdc++6"):
        if lib not in fields["Depends"]:
            raise AssertionError(f"Depends lacks {lib}: {fields['Depends']}")
    if "\n" not in fields["Description"]:
        raise AssertionError("no long description")


def check_lintian(deb):
    if shutil.which("lintian") is None:
        raise AssertionError("lintian is not installed")
    result = run("lintian", "--allow-root", "--display-level", ">=warning", deb)
    errors = [line for line in result.stdout.splitlines() if line.startswith("E:")]
    if errors or result.returncode not in (0, 1) or (result.returncode == 1 and not result.stdout):
        raise AssertionError("lintian reports errors:\n" + result.stdout + result.stderr)
    print("lintian:\n" + (result.stdout or "(nothing)\n"))
    # The programs are built with Debian's hardening flags: no hardening tag
    # at any level (fortified calls, stack protector, full RELRO, bindnow).
    result = run("lintian", "--allow-root", "--pedantic", "-I", deb)
    hardening = [line for line in result.stdout.splitlines() if ": hardening-" in line]
    if hardening:
        raise AssertionError("lintian reports hardening tags:\n" + "\n".join(hardening))
    # An override that no tag needs would hide that tag if it came back.
    overrides = [line for line in result.stdout.splitlines()
                 if ": unused-override" in line or ": mismatched-override" in line]
    if overrides:
        raise AssertionError("lintian reports overrides without a tag:\n" + "\n".join(overrides))


def check_files(files, app_id):
    wanted = ["/usr/bin/kvirlon", "/usr/bin/kvirlon-cli",
              f"/usr/share/applications/{app_id}.desktop",
              f"/usr/share/metainfo/{app_id}.metainfo.xml",
              "/usr/share/man/man1/kvirlon.1.gz",
              "/usr/share/doc/kvirlon/copyright", "/usr/share/doc/kvirlon/changelog.gz"]
    wanted += [f"/usr/share/icons/hicolor/{s}x{s}/apps/{app_id}.png"
               for s in (16, 24, 32, 48, 64, 128, 256)]
    missing = [f for f in wanted if f not in files or not os.path.isfile(f)]
    if missing:
        raise AssertionError(f"not installed: {missing}")
    plain_pages = [f for f in files if "/share/man/" in f and os.path.isfile(f)
                   and not f.endswith(".gz")]
    if plain_pages:
        raise AssertionError(f"manual pages not compressed: {plain_pages}")
    desktop = f"/usr/share/applications/{app_id}.desktop"
    check(run("desktop-file-validate", desktop), "desktop-file-validate")
    with open(desktop, encoding="utf-8") as f:
        entry = f.read()
    if '\nExec="/usr/bin/kvirlon" --open %F\n' not in entry or f"\nIcon={app_id}\n" not in entry:
        raise AssertionError("desktop entry:\n" + entry)
    check(run("appstreamcli", "validate", "--no-net", f"/usr/share/metainfo/{app_id}.metainfo.xml"),
          "appstreamcli validate")


def check_cli(work):
    one = os.path.join(work, "one.bin")
    two = os.path.join(work, "two.bin")
    report = os.path.join(work, "report.txt")
    with open(one, "wb") as f:
        f.write(b"ABCDEF")
    with open(two, "wb") as f:
        f.write(b"ABXDEY")
    result = run("/usr/bin/kvirlon-cli", "--codepage=utf-8", one, two, report)
    if result.returncode != 1:
        raise AssertionError(f"kvirlon-cli exit status {result.returncode}, expected 1 "
                             f"(files differ):\n{result.stderr}")
    with open(report, encoding="utf-8") as f:
        lines = f.read().splitlines()
    offsets = [line.split("|")[0].strip() for line in lines]
    if [o for o in offsets if o.isdigit()] != ["2", "5"]:
        raise AssertionError("report:\n" + "\n".join(lines))


def check_window(work, driver_dir):
    sys.path.insert(0, driver_dir)
    import kvirlon_driver as kd

    home = os.path.join(work, "home")
    runtime = os.path.join(work, "runtime")
    for folder in (home, runtime):
        os.mkdir(folder, 0o700)
        os.chown(folder, NOBODY, NOBODY)
    os.chmod(work, 0o755)

    with kd.Display() as display:
        env = {k: v for k, v in display.env().items()
               if not k.startswith(("DBUS_", "QT_LINUX_ACCESSIBILITY", "XDG_"))}
        env.update(HOME=home, XDG_RUNTIME_DIR=runtime, USER="nobody", LOGNAME="nobody")
        log_path = os.path.join(work, "kvirlon.out")
        with open(log_path, "wb") as log:
            proc = subprocess.Popen(["/usr/bin/kvirlon"], cwd=home, env=env,
                                    stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                    user=NOBODY, group=NOBODY, extra_groups=[],
                                    start_new_session=True)
        try:
            def main_window():
                if proc.poll() is not None:
                    raise AssertionError(f"kvirlon ended early ({proc.returncode}):\n"
                                         + open(log_path, errors="replace").read())
                return next((w for w, title in display.visible_windows(proc.pid)
                             if title == kd.MAIN_TITLE), None)
            window = kd.wait_for(main_window, kd.START_LIMIT, "the main window")
            display.close_request(window)
            code = proc.wait(kd.START_LIMIT)
            if code != 0:
                raise AssertionError(f"kvirlon exit status {code}:\n"
                                     + open(log_path, errors="replace").read())
        finally:
            if proc.poll() is None:
                os.killpg(proc.pid, 9)
                proc.wait()

    folder = os.path.join(home, ".config", "kvirlon")
    info = os.stat(folder)
    if stat.S_IMODE(info.st_mode) != 0o700 or info.st_uid != NOBODY:
        raise AssertionError(f"{folder}: mode {oct(info.st_mode)}, owner {info.st_uid}")
    found = sorted(os.listdir(folder))
    if found != ["Files1.ini", "Files2.ini", "lurven.ini"]:
        raise AssertionError(f"{folder} holds {found}")
    with open(os.path.join(folder, "lurven.ini"), "rb") as f:
        if not f.read().startswith(b"[FILES]\r\nFile1=\r\n"):
            raise AssertionError("lurven.ini is not the first save")
    for name in found:
        if os.path.exists(os.path.join("/usr/bin", name)):
            raise AssertionError(f"/usr/bin/{name} was written")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--driver-dir", required=True)
    parser.add_argument("--app-id", required=True)
    args = parser.parse_args()
    if os.geteuid() != 0 or shutil.which("dpkg") is None:
        print("needs root and dpkg: skipped")
        return SKIPPED
    if run("dpkg-query", "-W", "-f=${Status}", "kvirlon").stdout.startswith("install ok"):
        print("a kvirlon package is installed already; this test would replace it")
        return 1

    deb = build_package(args.build_dir)
    check_control(deb)
    check_lintian(deb)

    work = tempfile.mkdtemp(prefix="kvirlon-installed-")
    installed = False
    try:
        check(run("dpkg", "-i", deb), "dpkg -i")
        installed = True
        files = check(run("dpkg", "-L", "kvirlon"), "dpkg -L").stdout.splitlines()
        check_files(files, args.app_id)
        check_cli(work)
        check_window(work, args.driver_dir)

        check(run("dpkg", "-r", "kvirlon"), "dpkg -r")
        installed = False
        left = [f for f in files if f.startswith("/usr/") and
                (os.path.isfile(f) or os.path.islink(f) or
                 (os.path.isdir(f) and f.endswith("/kvirlon")))]
        if left:
            raise AssertionError(f"left in /usr after dpkg -r: {left}")
    finally:
        if installed:
            run("dpkg", "-r", "kvirlon")
        shutil.rmtree(work, ignore_errors=True)
    print("installed package: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
