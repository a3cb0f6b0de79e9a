"""The release for package authors: builds the Windows programs and a static setupcheck for Linux
from this checkout and writes dist/corvath-patch-installer-VERSION.zip,
dist/setupcheck-VERSION-linux-x86_64 and dist/SHA256SUMS; with --sign, the Windows programs are
Authenticode-signed first and their detached signatures written beside the archive.

The archive is reproducible: its entries come in a fixed order, with fixed permissions and every
time taken from SOURCE_DATE_EPOCH (default: the last commit's time), whatever the folder, the time
zone or the umask of the run. Run it through scripts/release, which installs what it needs.
"""
import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

import guide

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.path.join(ROOT, "build", "release")
LINUX_BUILD = os.path.join(ROOT, "build", "release-linux")
DIST = os.path.join(ROOT, "dist")
NAME = "corvath-patch-installer"
PROGRAMS = ["Setup.exe", "SetupCheck.exe"]
MAKER = "https://www.corvath-portal.example"


def run(*command, **kw):
    subprocess.run(command, check=True, **kw)


def build():
    shutil.rmtree(BUILD, ignore_errors=True)
    run("cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=MinSizeRel",
        "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(ROOT, "cmake", "mingw-i686.cmake"), stdout=subprocess.DEVNULL)
    run("cmake", "--build", BUILD, "--target", "Setup", "SetupCheck", "-j", str(os.cpu_count() or 2),
        stdout=subprocess.DEVNULL)
    with open(os.path.join(BUILD, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("CMAKE_PROJECT_VERSION:STATIC="):
                return line.split("=", 1)[1].strip()
    raise SystemExit("release: the build names no project version")


def build_linux():
    """setupcheck for Linux x86-64, linked statically and stripped: it runs on any Linux, with no
    C library, locale or iconv of the machine's (the code pages are compiled in)."""
    shutil.rmtree(LINUX_BUILD, ignore_errors=True)
    run("cmake", "-S", ROOT, "-B", LINUX_BUILD, "-DCMAKE_BUILD_TYPE=MinSizeRel", "-DCMAKE_EXE_LINKER_FLAGS=-static -s",
        stdout=subprocess.DEVNULL)
    run("cmake", "--build", LINUX_BUILD, "--target", "setupcheck", "-j", str(os.cpu_count() or 2),
        stdout=subprocess.DEVNULL)
    return os.path.join(LINUX_BUILD, "setupcheck")


def sign(program, signed, certificate, timestamp, epoch):
    """Signs program into signed with the PKCS#12 certificate, its password from the environment."""
    with tempfile.TemporaryDirectory() as private:
        # The password goes through a file only this user can read, never on a command line.
        password = os.path.join(private, "password")
        with open(os.open(password, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600), "w") as out:
            out.write(os.environ.get("RELEASE_SIGN_PASSWORD", ""))
        command = ["osslsigncode", "sign", "-pkcs12", certificate, "-readpass", password, "-h", "sha256",
                   "-n", "Corvath 2005 Patch Installer", "-i", MAKER, "-time", str(epoch)]
        if timestamp:
            command += ["-ts", timestamp]
        run(*command, "-in", program, "-out", signed, stdout=subprocess.DEVNULL)


def crlf(path):
    with open(path, "rb") as text:
        return text.read().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def entries(version, programs):
    """The archive's files: (name inside the archive's folder, bytes)."""
    with open(os.path.join(ROOT, "docs", "package-authors.txt"), "rb") as text:
        readme = text.read().replace(b"@VERSION@", version.encode())
    found = [(name, open(path, "rb").read()) for name, path in programs.items()]
    found += [("README.txt", readme.replace(b"\n", b"\r\n")), ("setup-ini.html", guide.html(version)),
              ("LICENSE", crlf(os.path.join(ROOT, "LICENSE"))),
              ("setupcheck-problem-matcher.json",
               open(os.path.join(ROOT, ".github", "setupcheck-problem-matcher.json"), "rb").read())]
    sample = os.path.join(ROOT, "examples", "sample-mod")
    for folder, _, files in os.walk(sample):
        for file in files:
            path = os.path.join(folder, file)
            if file.lower() != "impbig.exe":
                found.append(("sample-mod/" + os.path.relpath(path, sample).replace(os.sep, "/"),
                              open(path, "rb").read()))
    return sorted(found)


def write_zip(path, folder, files, epoch):
    """Writes the files (name, bytes) into path below folder, each folder as an entry of its own."""
    # A zip stores local times without a zone: the time is taken in UTC, and no earlier than 1980.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    folders = sorted({""} | {name[:i + 1] for name, _ in files for i, c in enumerate(name) if c == "/"})
    entries = [(name, None) for name in folders] + sorted(files)
    with zipfile.ZipFile(path, "w") as archive:
        for name, data in entries:
            info = zipfile.ZipInfo(folder + "/" + name, stamp)
            info.create_system = 3
            if data is None:
                info.external_attr = (0o40755 << 16) | 0x10
                archive.writestr(info, b"")
            else:
                info.external_attr = (0o100755 if name.endswith(".exe") else 0o100644) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                archive.writestr(info, data, compresslevel=9)


def main():
    parser = argparse.ArgumentParser(prog="scripts/release", description=__doc__.splitlines()[0])
    parser.add_argument("--sign", metavar="FILE.p12",
                        help="Authenticode-sign the programs with this certificate (password: RELEASE_SIGN_PASSWORD)")
    parser.add_argument("--timestamp", metavar="URL", help="with --sign, add an RFC 3161 timestamp from URL")
    options = parser.parse_args()
    if options.timestamp and not options.sign:
        parser.error("--timestamp goes with --sign")
    if options.sign and not os.path.isfile(options.sign):
        parser.error("no certificate %s" % options.sign)
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH") or
                subprocess.run(["git", "-C", ROOT, "log", "-1", "--format=%ct"], check=True, capture_output=True,
                               text=True).stdout)

    version = build()
    linux = build_linux()
    shutil.rmtree(DIST, ignore_errors=True)
    os.makedirs(DIST)
    shutil.copyfile(linux, os.path.join(DIST, "setupcheck-%s-linux-x86_64" % version))
    os.chmod(os.path.join(DIST, "setupcheck-%s-linux-x86_64" % version), 0o755)
    programs = {name: os.path.join(BUILD, name) for name in PROGRAMS}
    if options.sign:
        for name in PROGRAMS:
            signed = os.path.join(BUILD, "signed-" + name)
            sign(programs[name], signed, os.path.abspath(options.sign), options.timestamp, epoch)
            run("osslsigncode", "extract-signature", "-in", signed, "-out", os.path.join(DIST, name + ".sig"),
                stdout=subprocess.DEVNULL)
            programs[name] = signed
    folder = "%s-%s" % (NAME, version)
    write_zip(os.path.join(DIST, folder + ".zip"), folder, entries(version, programs), epoch)

    sums = []
    for file in sorted(os.listdir(DIST)):
        with open(os.path.join(DIST, file), "rb") as data:
            sums.append("%s  %s\n" % (hashlib.sha256(data.read()).hexdigest(), file))
    with open(os.path.join(DIST, "SHA256SUMS"), "w") as out:
        out.writelines(sums)
    for file in sorted(os.listdir(DIST)):
        print("dist/%s: %d bytes" % (file, os.path.getsize(os.path.join(DIST, file))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
