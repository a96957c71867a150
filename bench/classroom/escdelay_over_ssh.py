#!/usr/bin/env python3
"""What ESCDELAY means over SSH, measured on this machine.

Starts a throwaway sshd on 127.0.0.1 (own host key, authorised key, config and
pid file in a temporary folder; nothing of the system's is touched) whose
forced command is the terminal probe of the tests (tests/platform_text/
text_probe: it shows every key it reads as "[ch,scan]"). An ssh client runs in
tmux and reaches sshd through a relay that can cut the connection's bytes into
single bytes with a pause between them, a link far worse than any real one.

  1. Keys sent whole by the client's terminal (Home, PgDn, F1, Down as CSI or
     SS3), through the worst relay, with ESCDELAY=0 at the server.
  2. A key split by the client's terminal itself: Esc, a pause, then the rest
     of PgDn, for pauses of 10-200 ms and ESCDELAY of 25, 100 and 300 ms.

Usage: bench/classroom/escdelay_over_ssh.py BUILD_DIR   (needs openssh-server,
openssh-client and tmux; as root it creates /run/sshd when missing).
"""
import os, socket, subprocess, sys, tempfile, threading, time

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
probe = os.path.join(build, "tests/platform_text/text_probe")
work = tempfile.mkdtemp(prefix="escdelay-ssh-")
sock = "escdelay-" + str(os.getpid())


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    p = s.getsockname()[1]
    s.close()
    return p


def tmux(*args, out=False):
    r = subprocess.run(["tmux", "-L", sock] + list(args), capture_output=True, text=True)
    return r.stdout if out else r.returncode


class Relay(threading.Thread):
    """Forwards a port to sshd; client-to-server bytes go one by one, `gap`
    seconds apart, when `trickle` is set."""
    def __init__(self, to_port):
        super().__init__(daemon=True)
        self.to_port = to_port
        self.listen = socket.socket()
        self.listen.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listen.bind(("127.0.0.1", 0))
        self.listen.listen(5)
        self.port = self.listen.getsockname()[1]
        self.trickle = False
        self.gap = 0.02

    def pump(self, a, b, slow):
        try:
            while True:
                data = a.recv(65536)
                if not data:
                    break
                if slow and self.trickle:
                    for i in range(len(data)):
                        b.sendall(data[i:i + 1])
                        time.sleep(self.gap)
                else:
                    b.sendall(data)
        except OSError:
            pass
        for s in (a, b):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def run(self):
        while True:
            c, _ = self.listen.accept()
            c.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            s = socket.create_connection(("127.0.0.1", self.to_port))
            s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            threading.Thread(target=self.pump, args=(c, s, True), daemon=True).start()
            threading.Thread(target=self.pump, args=(s, c, False), daemon=True).start()


def start_sshd(escdelay):
    port = free_port()
    force = f"cd {work} && exec env LANG=C.UTF-8 LC_ALL=C.UTF-8 ESCDELAY={escdelay} {probe}"
    conf = f"""Port {port}
ListenAddress 127.0.0.1
HostKey {work}/host_key
PidFile {work}/sshd.pid
AuthorizedKeysFile {work}/authorized_keys
UsePAM no
StrictModes no
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
UseDNS no
LogLevel ERROR
ForceCommand {force}
"""
    with open(f"{work}/sshd_config", "w") as f:
        f.write(conf)
    p = subprocess.Popen(["/usr/sbin/sshd", "-D", "-f", f"{work}/sshd_config", "-E", f"{work}/sshd.log"])
    for _ in range(250):
        try:
            socket.create_connection(("127.0.0.1", port)).close()
            return p, port
        except OSError:
            time.sleep(0.02)
    sys.exit("sshd did not start: " + open(f"{work}/sshd.log").read())


def client(port):
    user = subprocess.run(["id", "-un"], capture_output=True, text=True).stdout.strip()
    cmd = (f"ssh -F /dev/null -tt -p {port} -i {work}/user_key -o IdentitiesOnly=yes -o BatchMode=yes "
           f"-o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o LogLevel=ERROR {user}@127.0.0.1")
    tmux("-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", "-s", "t", cmd + "; sleep 60")
    wait_for("ready", 20)


def screen():
    return tmux("capture-pane", "-p", "-t", "t", out=True)


def wait_for(text, seconds):
    end = time.time() + seconds
    while time.time() < end:
        if text in screen():
            return True
        time.sleep(0.02)
    return False


def keys_row():
    return screen().split("\n")[4].strip()


def hex_keys(h):
    tmux("send-keys", "-t", "t", "-H", *h.split())


def clear(n):
    tmux("send-keys", "-t", "t", "-l", "#")
    wait_for(f"ready {n}", 10)


if os.geteuid() == 0 and not os.path.exists("/run/sshd"):
    os.mkdir("/run/sshd", 0o755)
for k in ("host_key", "user_key"):
    subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", f"{work}/{k}"], check=True)
with open(f"{work}/user_key.pub") as f, open(f"{work}/authorized_keys", "w") as g:
    g.write(f.read())

clears = 0
sshd = None
try:
    # 1. Whole keys through a relay that trickles every byte of the SSH
    # connection 20 ms apart, ESCDELAY=0 at the server.
    sshd, port = start_sshd(0)
    relay = Relay(port)
    relay.start()
    client(relay.port)
    relay.trickle = True
    keys = [("Home CSI 1~", "1b 5b 31 7e", "[0,71]"), ("PgDn CSI 6~", "1b 5b 36 7e", "[0,81]"),
            ("Down CSI B", "1b 5b 42", "[0,80]"), ("Down SS3 B", "1b 4f 42", "[0,80]"),
            ("F1 SS3 P", "1b 4f 50", "[0,59]"), ("Esc alone", "1b", "[27,0]")]
    # Each key is followed by "." in its own write, so the probe shows
    # where the key ended.
    print("1. Keys sent whole, the SSH connection cut into single bytes 20 ms apart, ESCDELAY=0:")
    for name, h, want in keys:
        clears += 1
        relay.trickle = False
        clear(clears)
        relay.trickle = True
        t0 = time.time()
        hex_keys(h)
        time.sleep(0.1)
        hex_keys("2e")
        wait_for("[46,0]", 30)
        took = time.time() - t0
        got = keys_row()
        print(f"   {name:12s} -> {got:20s} {'whole' if got == want + '[46,0]' else 'SPLIT'}"
              f"  (crossed in {took:.1f} s)")
    tmux("kill-server")
    sshd.terminate()
    sshd.wait()

    # 2. Esc, a pause, the rest of PgDn, typed that way at the client.
    print("2. PgDn split by the client's terminal: Esc, a pause, then [6~ (read as PgDn, or as Esc + text):")
    for escdelay in (25, 100, 300):
        clears = 0
        sshd, port = start_sshd(escdelay)
        client(port)
        row = []
        for gap in (10, 20, 50, 80, 150, 250):
            clears += 1
            clear(clears)
            hex_keys("1b")
            time.sleep(gap / 1000)
            hex_keys("5b 36 7e 2e")
            wait_for("[46,0]", 10)
            got = keys_row()
            row.append(f"{gap} ms: {'PgDn' if got == '[0,81][46,0]' else 'Esc+text'}")
        print(f"   ESCDELAY={escdelay:3d}: " + ", ".join(row))
        tmux("kill-server")
        sshd.terminate()
        sshd.wait()
finally:
    tmux("kill-server")
    if sshd and sshd.poll() is None:
        sshd.terminate()
        sshd.wait()
    subprocess.run(["rm", "-rf", work])
