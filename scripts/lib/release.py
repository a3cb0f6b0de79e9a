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
SAMPLE = "examples/sample-mod"
# A zip entry's time runs from 1980 to 2107.
EPOCHS = range(315532800, 4354819200)


class Failure(Exception):
    """What stops a release before it writes anything."""


def run(*command, **kw):
    subprocess.run(command, check=True, **kw)


def build_preset(preset, folder):
    """Builds the release preset preset afresh in folder."""
    shutil.rmtree(folder, ignore_errors=True)
    run("cmake", "--preset", preset, cwd=ROOT, stdout=subprocess.DEVNULL)
    run("cmake", "--build", "--preset", preset, cwd=ROOT, stdout=subprocess.DEVNULL)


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


def entries(version, programs, sample):
    """The archive's files: (name inside the archive's folder, bytes); sample is what sample_files gave."""
    with open(os.path.join(ROOT, "docs", "package-authors.txt"), "rb") as text:
        readme = text.read().replace(b"@VERSION@", version.encode())
    found = [(name, open(path, "rb").read()) for name, path in programs.items()]
    found += [("README.txt", readme.replace(b"\n", b"\r\n")), ("setup-ini.html", guide.html(version)),
              ("LICENSE", crlf(os.path.join(ROOT, "LICENSE"))),
              ("setupcheck-problem-matcher.json",
               open(os.path.join(ROOT, ".github", "setupcheck-problem-matcher.json"), "rb").read())]
    for path, data in sample:
        if os.path.basename(path).lower() != "impbig.exe":
            found.append(("sample-mod/" + path, data))
    return sorted(found)


def sample_files():
    """The sample package's files as the last commit holds them: (path below the package, bytes).
    Nothing untracked goes into a release, nor anything a link leads to."""
    listing = subprocess.run(["git", "-C", ROOT, "ls-tree", "-r", "-z", "HEAD", "--", SAMPLE], check=True,
                             capture_output=True).stdout
    files = []
    for entry in filter(None, listing.split(b"\0")):
        meta, path = entry.split(b"\t", 1)
        mode, _, blob = meta.split(b" ")
        name = path.decode("utf-8", "surrogateescape")
        if mode not in (b"100644", b"100755"):
            raise Failure("%s is a symbolic link or a submodule: the sample package must hold files only" % name)
        data = subprocess.run(["git", "-C", ROOT, "cat-file", "blob", blob.decode()], check=True,
                              capture_output=True).stdout
        files.append((name[len(SAMPLE) + 1:], data))
    return files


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
        sample = sample_files()
    except Failure as failure:
        print("release: %s" % failure, file=sys.stderr)
        return 1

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
    write_zip(os.path.join(DIST, folder + ".zip"), folder, entries(version, programs, sample), epoch)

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
