"""What the benchmarks of the real program with real audio share: a copy of a program
directory whose klopf.ini sets a sound mode (a card at A220 I5 D1), and a private PulseAudio
server with a null sink (paced like a device, no sound hardware) for the program to play into.
"""
import contextlib, os, shutil, subprocess, tempfile, time


def program_copy(program, mode, work):
    """Copies PROGRAM into WORK/program with klopf.ini set to MODE; returns the copy's path."""
    run = os.path.join(work, 'program')
    shutil.copytree(program, run)
    names = {f.lower(): f for f in os.listdir(run)}
    lines = open(os.path.join(run, names.get('klopf.sic', 'KLOPF.SIC')), 'rb').read().decode('cp437').split('\r\n')
    want = {'Sound': mode, 'Midi+Voc-OK': 'J', 'IRQ': '0X0005', 'Port': '0X0220', 'DMA': '0X0001'}
    lines = [next((f'{k}={v}' for k, v in want.items() if l.startswith(k + '=')), l) for l in lines]
    open(os.path.join(run, 'klopf.ini'), 'wb').write('\r\n'.join(lines).encode('cp437'))
    return run


@contextlib.contextmanager
def private_pulse_server(work, sink):
    """A PulseAudio server of its own under WORK with a null sink SINK; yields its runtime
    directory (the programs' XDG_RUNTIME_DIR)."""
    runtime = os.path.join(work, 'xdg')
    os.makedirs(runtime)
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
    server = subprocess.Popen(['pulseaudio', '-n', '--daemonize=no', '--exit-idle-time=-1',
                               f'--load=module-null-sink sink_name={sink}', '--load=module-native-protocol-unix'],
                              env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(50):
            if subprocess.run(['pactl', 'info'], env=env, capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        yield runtime
    finally:
        server.terminate()
        try:
            server.wait(5)
        except subprocess.TimeoutExpired:
            server.kill()


def work_directory(prefix):
    return tempfile.mkdtemp(prefix=prefix)
