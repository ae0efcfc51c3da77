# Writes the game's music loops (stereo, 44.1 kHz, Ogg Vorbis) into content/audio/: a calm one for
# the menu, a driving one for missions and a faster, darker one for missions under fire.
# Each loop is a whole number of bars; note tails wrap round to the start, so it repeats without
# a click. Same input, same samples: the synthesis uses no clock and seeded noise only, and the
# encoder (oggenc, Debian's vorbis-tools) is given a fixed stream serial number.
# Run from anywhere: python3 tools/make_music.py
import array, math, os, random, subprocess, sys, tempfile, wave

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "audio")
RATE = 44100
TABLE = 4096
SINE = [math.sin(2 * math.pi * i / TABLE) for i in range(TABLE)]


def freq(note):
    """MIDI note number to Hz."""
    return 440.0 * 2 ** ((note - 69) / 12)


class Track:
    def __init__(self, bpm, bars):
        self.beat = 60.0 / bpm
        self.n = int(round(bars * 4 * self.beat * RATE))
        self.left = array.array("f", bytes(4 * self.n))
        self.right = array.array("f", bytes(4 * self.n))

    def add(self, start_beat, samples, pan):
        """Mixes mono samples in at a beat, panned -1 (left) .. 1 (right), wrapping at the end."""
        gl, gr = math.cos((pan + 1) * math.pi / 4), math.sin((pan + 1) * math.pi / 4)
        at = int(round(start_beat * self.beat * RATE))
        left, right, n = self.left, self.right, self.n
        for i, s in enumerate(samples):
            j = (at + i) % n
            left[j] += s * gl
            right[j] += s * gr


def voice(note, beats, bpm, volume, harmonics=(1.0,), attack=0.01, decay=2.0, vibrato=0.0):
    """One note: a few sine partials from a table, a short attack and an exponential fall."""
    f = freq(note)
    n = int(beats * 60.0 / bpm * RATE)
    steps = [f * (k + 1) * TABLE / RATE for k in range(len(harmonics))]
    phases = [0.0] * len(harmonics)
    out = []
    a = max(1, int(attack * RATE))
    tail = min(n, int(0.02 * RATE))
    for i in range(n):
        t = i / RATE
        wob = 1.0 + vibrato * SINE[int(t * 5.5 * TABLE) % TABLE]
        s = 0.0
        for k, h in enumerate(harmonics):
            phases[k] = (phases[k] + steps[k] * wob) % TABLE
            s += h * SINE[int(phases[k])]
        env = min(1.0, i / a) * math.exp(-decay * t) * min(1.0, (n - i) / tail)
        out.append(s * env * volume)
    return out


def drum(kind, rnd, volume):
    """Kick (a falling sine), snare (noise and a tone) or hat (bright noise)."""
    if kind == "kick":
        n = int(0.25 * RATE)
        out, phase = [], 0.0
        for i in range(n):
            t = i / RATE
            phase = (phase + (50 + 90 * math.exp(-30 * t)) * TABLE / RATE) % TABLE
            out.append(SINE[int(phase)] * math.exp(-9 * t) * volume)
        return out
    n = int((0.18 if kind == "snare" else 0.05) * RATE)
    out, last = [], 0.0
    for i in range(n):
        t = i / RATE
        white = rnd.uniform(-1, 1)
        if kind == "snare":
            last = last * 0.5 + white * 0.5
            s = last * 0.8 + 0.3 * SINE[int(t * 190 * TABLE) % TABLE]
            out.append(s * math.exp(-18 * t) * volume)
        else:
            s, last = white - last, white  # a first difference: only the highs
            out.append(s * 0.5 * math.exp(-70 * t) * volume)
    return out


def song(bpm, bars, chords, seed, lead, drums, bass_octave=36, pad=0.06, arp=0.05, dark=False):
    """Chords (one root per bar, minor or major triads) as pad, bass and arpeggio, plus drums."""
    rnd = random.Random(seed)
    tr = Track(bpm, bars)
    cache = {}

    def cached(key, make):
        if key not in cache:
            cache[key] = make()
        return cache[key]

    for bar in range(bars):
        root, minor = chords[bar % len(chords)]
        third = 3 if minor else 4
        triad = [root, root + third, root + 7]
        b0 = bar * 4
        for k, note in enumerate(triad):
            tr.add(b0, cached(("pad", note), lambda: voice(note, 4.2, bpm, pad, (1.0, 0.3, 0.1), attack=0.4,
                                                          decay=0.25, vibrato=0.002)), (-0.5, 0.0, 0.5)[k])
        bass = bass_octave + (root % 12)
        for beat in range(4) if drums else (0, 2):
            tr.add(b0 + beat, cached(("bass", bass, drums), lambda: voice(bass, 0.9 if drums else 1.9, bpm, 0.16,
                                                                          (1.0, 0.5, 0.25), decay=2.5)), 0.0)
        if lead:
            pattern = [0, 1, 2, 1, 0, 2, 1, 2] if not dark else [0, 2, 1, 2, 0, 2, 1, 0]
            for step, which in enumerate(pattern):
                note = triad[which] + 12 + (12 if step % 4 == 3 else 0)
                tr.add(b0 + step * 0.5, cached(("arp", note), lambda: voice(note, 0.45, bpm, arp, (1.0, 0.2),
                                                                            decay=5.0)), 0.35 if step % 2 else -0.35)
        if drums:
            for beat in range(4):
                if beat % 2 == 0 or (dark and beat == 3):
                    tr.add(b0 + beat, cached(("kick",), lambda: drum("kick", rnd, 0.45)), 0.0)
                if beat % 2 == 1:
                    tr.add(b0 + beat, cached(("snare",), lambda: drum("snare", rnd, 0.25)), 0.1)
                for half in (0, 0.5):
                    tr.add(b0 + beat + half, cached(("hat",), lambda: drum("hat", rnd, 0.12)), 0.4)
    return tr


def encode(name, tr):
    peak = max(1e-6, max(max(abs(x) for x in tr.left), max(abs(x) for x in tr.right)))
    gain = 0.8 / peak  # every loop peaks at the same level: the sources' volumes balance them
    frames = array.array("h", bytes(4 * tr.n))
    for i in range(tr.n):
        frames[2 * i] = int(tr.left[i] * gain * 32767)
        frames[2 * i + 1] = int(tr.right[i] * gain * 32767)
    if sys.byteorder != "little":
        frames.byteswap()
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, name + ".wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(2)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(frames.tobytes())
        subprocess.run(["oggenc", "--quiet", "--quality", "2", "--serial", "7321", "--output",
                        os.path.join(OUT, name + ".ogg"), wav], check=True)


def main():
    os.makedirs(OUT, exist_ok=True)
    # Menu: slow major pads and a gentle arpeggio. Mission: a steady minor groove. Combat:
    # faster, darker, with an extra kick.
    encode("music_menu", song(84, 8, [(60, False), (57, True), (65, False), (67, False)], 1, lead=True,
                              drums=False, pad=0.08, arp=0.04))
    encode("music_mission", song(104, 8, [(57, True), (53, False), (60, False), (55, False)], 2, lead=True,
                                 drums=True))
    encode("music_combat", song(132, 8, [(52, True), (52, True), (48, False), (50, False)], 3, lead=True,
                                drums=True, dark=True, arp=0.06))


if __name__ == "__main__":
    main()
