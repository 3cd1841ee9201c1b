"""The lab's virtual machine: Debian's own kernel, booted by qemu with a busybox initramfs, the
host's root shared read-only and one output folder shared writable, both over virtio-9p.

A boot runs one program of the host's file system as PID 1's child and powers off; the
program's output goes to the serial console, which is returned with the exit status.
"""

import glob
import lzma
import os
import re
import shutil
import subprocess
import time

HERE = os.path.dirname(os.path.abspath(__file__))

# What the guest needs beyond the kernel itself, loaded in this order with their dependencies.
MODULES = ["virtio", "virtio_pci", "netfs", "fscache", "9pnet", "9pnet_virtio", "9p", "evdev", "uinput",
           # emulated hardware the kernel's own drivers bind to: USB gadgets on a dummy host
           # controller (configfs HID and FunctionFS) and HID devices made through /dev/uhid
           "configfs", "dummy_hcd", "libcomposite", "usb_f_hid", "usb_f_fs", "uhid",
           "usbhid", "hid_generic", "hid_logitech", "hid_playstation", "xpad"]

# Parameters of some of them: two dummy controllers, so that two gadgets can be plugged at once.
PARAMETERS = {"dummy_hcd": "num=2"}


class LabError(Exception):
    pass


def kernel_release():
    """The newest kernel that has both an image in /boot and its modules."""
    releases = [os.path.basename(p)[len("vmlinuz-"):] for p in glob.glob("/boot/vmlinuz-*")]
    releases = [r for r in releases if os.path.exists(f"/lib/modules/{r}/modules.dep")]
    if not releases:
        raise LabError("no kernel: install linux-image-amd64 (scripts/setup --devicelab does)")
    return sorted(releases, key=lambda r: [int(n) if n.isdigit() else n for n in re.split(r"(\d+)", r)])[-1]


def uncompressed_kernel(release, work):
    """The ELF inside /boot/vmlinuz-RELEASE: booted through PVH it starts in half the time."""
    target = os.path.join(work, f"vmlinux-{release}")
    if os.path.exists(target):
        return target
    with open(f"/boot/vmlinuz-{release}", "rb") as f:
        image = f.read()
    start = image.find(b"\xfd7zXZ\x00")
    if start < 0:
        return f"/boot/vmlinuz-{release}"  # not xz: boot the compressed image as it is
    elf = lzma.LZMADecompressor().decompress(image[start:])
    if not elf.startswith(b"\x7fELF"):
        return f"/boot/vmlinuz-{release}"
    with open(target + ".part", "wb") as f:
        f.write(elf)
    os.replace(target + ".part", target)
    return target


def module_order(release):
    """Module files of MODULES, each after the modules it depends on."""
    base = f"/lib/modules/{release}"
    deps = {}
    with open(f"{base}/modules.dep") as f:
        for line in f:
            path, _, rest = line.partition(":")
            deps[path] = rest.split()
    by_name = {os.path.basename(p).split(".ko")[0].replace("-", "_"): p for p in deps}
    order = []

    def add(path):
        if path in order:
            return
        for dep in reversed(deps[path]):  # modules.dep lists the deepest last
            add(dep)
        order.append(path)

    for name in MODULES:
        if name not in by_name:
            raise LabError(f"kernel {release} has no module {name}")
        add(by_name[name])
    return [f"{base}/{p}" for p in order]


def module_name(path):
    return os.path.basename(path).split(".ko")[0].replace("-", "_")


def initramfs(release, work):
    target = os.path.join(work, f"initramfs-{release}.cpio")
    stamp = [os.path.getmtime(os.path.join(HERE, "init")), os.path.getmtime(__file__)]
    if os.path.exists(target) and os.path.getmtime(target) > max(stamp):
        return target
    if not os.path.exists("/bin/busybox"):
        raise LabError("no busybox: install busybox-static (scripts/setup --devicelab does)")
    tree = os.path.join(work, "initramfs")
    shutil.rmtree(tree, ignore_errors=True)
    for d in ["bin", "modules", "proc", "sys", "dev", "newroot"]:
        os.makedirs(os.path.join(tree, d))
    shutil.copy("/bin/busybox", os.path.join(tree, "bin/busybox"))
    shutil.copy(os.path.join(HERE, "init"), os.path.join(tree, "init"))
    os.chmod(os.path.join(tree, "init"), 0o755)
    names = []
    for path in module_order(release):
        name = os.path.basename(path)
        if name.endswith(".xz"):
            with lzma.open(path) as src, open(os.path.join(tree, "modules", name[:-3]), "wb") as dst:
                dst.write(src.read())
            name = name[:-3]
        else:
            shutil.copy(path, os.path.join(tree, "modules", name))
        names.append(f"{name} {PARAMETERS.get(module_name(path), '')}".strip())
    with open(os.path.join(tree, "modules.order"), "w") as f:
        f.write("\n".join(names) + "\n")
    files = subprocess.run(["find", "."], cwd=tree, capture_output=True, text=True, check=True).stdout
    with open(target + ".part", "wb") as out:
        subprocess.run(["cpio", "-o", "-H", "newc", "--quiet"], cwd=tree, input=files.encode(), stdout=out, check=True)
    os.replace(target + ".part", target)
    return target


def hardware_kvm():
    """Only a loaded kvm_intel or kvm_amd runs Debian's kernel; another /dev/kvm hangs it."""
    try:
        with open("/proc/modules") as f:
            loaded = {line.split()[0] for line in f}
    except OSError:
        return False
    return bool(loaded & {"kvm_intel", "kvm_amd"}) and os.access("/dev/kvm", os.R_OK | os.W_OK)


class Guest:
    def __init__(self, work):
        self.work = work
        os.makedirs(work, exist_ok=True)
        release = kernel_release()
        self.kernel = uncompressed_kernel(release, work)
        self.initrd = initramfs(release, work)
        self.kvm = hardware_kvm()

    def run(self, program, args, out, timeout, keep=()):
        """Boots, runs PROGRAM ARGS... with OUT shared writable at the same path, powers off.
        KEEP: folders the program needs, kept visible where the guest has a tmpfs (/tmp).
        Returns (exit status or None, console text, seconds)."""
        os.makedirs(out, exist_ok=True)
        out = os.path.abspath(out)
        keep = [os.path.realpath(k) for k in keep]
        for value in [program, out] + list(args) + keep:
            if re.search(r"[\s,\"']", value):
                raise LabError(f"the guest's command line cannot carry {value!r}")
        append = " ".join([
            "console=ttyS0", "quiet", "loglevel=3", "panic=-1", "rdinit=/init", "tsc=reliable",
            f"lab_run={program}", f"lab_args={','.join(args)}", f"lab_out={out}", f"lab_keep={','.join(keep)}",
        ])
        command = [
            "qemu-system-x86_64", "-M", "pc", "-m", "1536", "-smp", "2",
            "-accel", "kvm" if self.kvm else "tcg,thread=multi",
            "-nographic", "-no-reboot", "-nodefaults", "-serial", "stdio",
            "-kernel", self.kernel, "-initrd", self.initrd, "-append", append,
            "-fsdev", "local,id=root,path=/,security_model=none,readonly=on,multidevs=remap",
            "-device", "virtio-9p-pci,fsdev=root,mount_tag=root",
            "-fsdev", f"local,id=out,path={out},security_model=none,multidevs=remap",
            "-device", "virtio-9p-pci,fsdev=out,mount_tag=out",
        ]
        started = time.monotonic()
        try:
            done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)
            console = done.stdout.decode(errors="replace") + done.stderr.decode(errors="replace")
        except subprocess.TimeoutExpired as e:
            console = (e.stdout or b"").decode(errors="replace") + f"\nlab: the guest ran past {timeout} s\n"
        seconds = time.monotonic() - started
        status = re.findall(r"lab: exit status (\d+)", console)
        return (int(status[-1]) if status else None), console.replace("\r", ""), seconds
