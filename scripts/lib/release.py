"""The release for package authors: builds the Windows programs and a static setupcheck for Linux
from the last commit and writes dist/corvath-patch-installer-VERSION.zip,
dist/setupcheck-VERSION-linux-x86_64 and dist/SHA256SUMS; with --sign, the Windows programs are
Authenticode-signed first and their detached signatures written beside the archive.

Everything is built and packed from an export of the last commit into build/release-source, made
from git's objects alone: nothing of the work tree goes in (no untracked file, no edit that git is
told to overlook), nor anything that the local attributes or filters of git would change. A
symbolic link or a submodule anywhere in the commit stops the release, since what it leads to is
not in the commit.

The archive is reproducible: its entries come in a fixed order, with fixed permissions and every
time taken from SOURCE_DATE_EPOCH (default: the last commit's time), whatever the folder, the time
zone or the umask of the run. Run it through scripts/release, which installs what it needs.
"""
import argparse
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

import guide
from printable import printable

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXPORT = os.path.join(ROOT, "build", "release-source")
BUILD = os.path.join(ROOT, "build", "release")
LINUX_BUILD = os.path.join(ROOT, "build", "release-linux")
DIST = os.path.join(ROOT, "dist")
NAME = "corvath-patch-installer"
PROGRAMS = ["Setup.exe", "SetupCheck.exe"]
MAKER = "https://www.corvath-portal.example"
SAMPLE = "examples/sample-mod"
# A zip entry's time runs from 1980 to 2107.
EPOCHS = range(315532800, 4354819200)


class Failure(Exception):
    """What stops a release before it writes anything."""


def run(*command, **kw):
    subprocess.run(command, check=True, **kw)


def committed_files():
    """The files of the last commit: (path, git's mode, blob), stopped by a link or a submodule."""
    listing = subprocess.run(["git", "-C", ROOT, "ls-tree", "-r", "-z", "--full-tree", "HEAD"], check=True,
                             capture_output=True).stdout
    files = []
    for entry in filter(None, listing.split(b"\0")):
        meta, path = entry.split(b"\t", 1)
        mode, _, blob = meta.split(b" ")
        name = path.decode("utf-8", "surrogateescape")
        if mode == b"120000":
            raise Failure("%s is a symbolic link: a release packs files only" % printable(name))
        if mode not in (b"100644", b"100755"):
            raise Failure("%s is a submodule: a release packs the files of its own commit only" % printable(name))
        if any(part in ("", ".", "..", ".git") for part in name.split("/")):
            raise Failure("%s is no path that can be exported" % printable(name))
        files.append((name, mode, blob))
    return files


def export(files):
    """Writes the files into EXPORT, made anew, with the bytes that git holds."""
    shutil.rmtree(EXPORT, ignore_errors=True)
    request = b"".join(blob + b"\n" for _, _, blob in files)
    blobs = subprocess.run(["git", "-C", ROOT, "cat-file", "--batch"], input=request, check=True,
                           capture_output=True).stdout
    at = 0
    for name, mode, blob in files:
        header_end = blobs.index(b"\n", at)
        size = int(blobs[at:header_end].split(b" ")[2])
        data = blobs[header_end + 1:header_end + 1 + size]
        at = header_end + 1 + size + 1
        path = os.path.join(EXPORT, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "xb") as out:
            out.write(data)
        os.chmod(path, 0o755 if mode == b"100755" else 0o644)


def build_preset(preset, folder):
    """Builds the export's release preset preset (the configure and the build preset of that name)
    afresh in folder, outside the export."""
    shutil.rmtree(folder, ignore_errors=True)
    with open(os.path.join(EXPORT, "CMakePresets.json")) as presets:
        build = next(build for build in json.load(presets)["buildPresets"] if build["name"] == preset)
    run("cmake", "--preset", preset, "-B", folder, cwd=EXPORT, stdout=subprocess.DEVNULL)
    run("cmake", "--build", folder, "--parallel", str(build["jobs"]), "--target", *build["targets"], cwd=EXPORT,
        stdout=subprocess.DEVNULL)


def build():
    build_preset("release", BUILD)
    with open(os.path.join(BUILD, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("CMAKE_PROJECT_VERSION:STATIC="):
                return line.split("=", 1)[1].strip()
    raise SystemExit("release: the build names no project version")


def build_linux():
    """setupcheck for Linux x86-64, linked statically and stripped: it runs on any Linux, with no
    C library, locale or iconv of the machine's (the code pages are compiled in)."""
    build_preset("release-linux", LINUX_BUILD)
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


def entries(version, programs, files):
    """The archive's files: (name inside the archive's folder, bytes), from the export of files."""
    def exported(name):
        with open(os.path.join(EXPORT, name), "rb") as data:
            return data.read()
    readme = exported("docs/package-authors.txt").replace(b"@VERSION@", version.encode())
    found = [(name, open(path, "rb").read()) for name, path in programs.items()]
    found += [("README.txt", readme.replace(b"\n", b"\r\n")),
              ("setup-ini.html", guide.html(version, os.path.join(EXPORT, "docs", "setup-ini.md"))),
              ("LICENSE", crlf(os.path.join(EXPORT, "LICENSE"))),
              ("setupcheck-problem-matcher.json", exported(".github/setupcheck-problem-matcher.json"))]
    for name, _, _ in files:
        if name.startswith(SAMPLE + "/") and os.path.basename(name).lower() != "impbig.exe":
            found.append(("sample-mod/" + name[len(SAMPLE) + 1:], exported(name)))
    return sorted(found)


def write_zip(path, folder, files, epoch):
    """Writes the files (name, bytes) into path below folder, each folder as an entry of its own."""
    # A zip stores local times without a zone: the time is taken in UTC.
    stamp = time.gmtime(epoch)[:6]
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
    given = os.environ.get("SOURCE_DATE_EPOCH") or subprocess.run(
        ["git", "-C", ROOT, "log", "-1", "--format=%ct"], check=True, capture_output=True, text=True).stdout.strip()
    if not (given.isascii() and given.isdigit()) or int(given) not in EPOCHS:
        parser.error("SOURCE_DATE_EPOCH must be a whole number of seconds from 1980 to 2107, not %r" % given)
    epoch = int(given)
    # Everything that can stop the release is looked at before anything is built or removed.
    try:
        files = committed_files()
    except Failure as failure:
        print("release: %s" % failure, file=sys.stderr)
        return 1

    export(files)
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
    write_zip(os.path.join(DIST, folder + ".zip"), folder, entries(version, programs, files), epoch)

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
