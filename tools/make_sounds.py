# Writes the game's small generated sound effects (16-bit mono WAV) into content/audio/.
# Run from anywhere: python3 tools/make_sounds.py
import math, os, random, struct, wave

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "audio")
RATE = 22050


def write(name, samples):
    path = os.path.join(OUT, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32000)) for s in samples))


def tone(freqs, seconds, volume=0.5, decay=0.0, shape="sine"):
    out = []
    n = int(seconds * RATE)
    for i in range(n):
        t = i / RATE
        f = freqs(t) if callable(freqs) else freqs
        phase = 2 * math.pi * f * t
        v = math.sin(phase) if shape == "sine" else (1.0 if math.sin(phase) > 0 else -1.0) * 0.6
        env = math.exp(-decay * t) if decay else 1.0
        fade = min(1.0, i / 200.0, (n - i) / 200.0)
        out.append(v * volume * env * fade)
    return out


def noise(seconds, volume=0.5, decay=6.0, seed=1):
    rnd = random.Random(seed)
    n = int(seconds * RATE)
    out, last = [], 0.0
    for i in range(n):
        last = last * 0.7 + rnd.uniform(-1, 1) * 0.3  # a little low-pass: a thud, not a hiss
        out.append(last * volume * 2.5 * math.exp(-decay * i / RATE) * min(1.0, (n - i) / 200.0))
    return out


def notes(seq, length, volume=0.4):
    out = []
    for f in seq:
        out += tone(f, length, volume, decay=3.0)
    return out


def engine(base):
    # A loop whose length is a whole number of periods of both parts, so it repeats cleanly.
    n = int(RATE * 0.5)
    return [0.3 * math.sin(2 * math.pi * base * i / RATE) + 0.15 * math.sin(2 * math.pi * base * 2 * i / RATE)
            + 0.05 * math.sin(2 * math.pi * base * 3 * i / RATE) for i in range(n)]


def main():
    os.makedirs(OUT, exist_ok=True)
    write("click", tone(1200, 0.05, 0.4, decay=40))
    write("tick", tone(2000, 0.02, 0.25, decay=80))
    write("win", notes([523, 659, 784, 1047], 0.18))
    write("lose", notes([392, 330, 262, 196], 0.22))
    write("engine", engine(60))
    write("engine_start", tone(lambda t: 40 + 80 * t, 0.8, 0.5, decay=1.5, shape="square"))
    write("ship_engine", engine(40))
    write("plane_engine", engine(90))
    write("wind", noise(1.0, 0.3, decay=0.0, seed=7))
    write("footstep", noise(0.08, 0.5, decay=40, seed=3))
    write("shot", noise(0.1, 0.7, decay=30, seed=5))
    write("explosion", noise(1.2, 0.9, decay=3.5, seed=9))
    write("ring", notes([880, 1320], 0.12, 0.35))
    write("ambience", noise(2.0, 0.08, decay=0.0, seed=11))
    # A dull knock for a car's hard hit, and the stall warning's two-tone beep (one loop).
    write("impact", [a + b for a, b in zip(noise(0.35, 0.8, decay=12, seed=13), tone(lambda t: 90 - 60 * t, 0.35, 0.5, decay=14))])
    write("alarm", tone(880, 0.15, 0.35) + [0.0] * int(0.05 * RATE) + tone(660, 0.15, 0.35) + [0.0] * int(0.15 * RATE))


if __name__ == "__main__":
    main()
