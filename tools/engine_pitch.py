#!/usr/bin/env python3
"""Tracks the engine note of a recorded run (a WAV from OpenAL Soft's wave
driver): every 100 ms, the spectral centroid of 50..1500 Hz over a 200 ms Hann
window (decimated to about 4.4 kHz). Prints one line per window, "time_s hz", and
marks the windows where it falls by more than 7 % from the one before (a gear
change: the note drops and the high layer gives way to the low one).

    tools/engine_pitch.py run.wav [start_s end_s]
"""
import array
import math
import sys


def mono_samples(path):
    # Reads the RIFF chunks directly: OpenAL Soft writes WAVE_FORMAT_EXTENSIBLE, which
    # Python's wave module refuses. 16-bit integer or 32-bit float samples.
    with open(path, "rb") as f:
        blob = f.read()
    if blob[:4] != b"RIFF" or blob[8:12] != b"WAVE":
        sys.exit("not a WAV file")
    pos, fmt, data = 12, None, None
    while pos + 8 <= len(blob):
        cid, size = blob[pos:pos + 4], int.from_bytes(blob[pos + 4:pos + 8], "little")
        body = blob[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt = body
        elif cid == b"data":
            data = body
        pos += 8 + size + (size & 1)
    if fmt is None or data is None:
        sys.exit("no fmt or data chunk")
    tag = int.from_bytes(fmt[0:2], "little")
    channels = int.from_bytes(fmt[2:4], "little")
    rate = int.from_bytes(fmt[4:8], "little")
    bits = int.from_bytes(fmt[14:16], "little")
    if tag == 0xFFFE:
        tag = int.from_bytes(fmt[24:26], "little")
    if tag == 1 and bits == 16:
        samples = array.array("h", data[:len(data) // 2 * 2])
    elif tag == 3 and bits == 32:
        samples = array.array("f", data[:len(data) // 4 * 4])
    else:
        sys.exit(f"unsupported sample format {tag}/{bits} bits")
    if sys.byteorder == "big":
        samples.byteswap()
    mono = [sum(samples[i:i + channels]) / channels for i in range(0, len(samples) - channels + 1, channels)]
    return rate, mono


def decimate(x, factor):
    return [sum(x[i:i + factor]) / factor for i in range(0, len(x) - factor + 1, factor)]


def centroid(window, rate, lo=50.0, hi=1500.0, step=10.0):
    """Power-weighted mean frequency of the band (Goertzel at each step). The engine
    layers are resampled loops, so everything they contain moves with the playback
    rate and the centroid follows it in proportion."""
    n = len(window)
    mean = sum(window) / n
    hann = [0.5 - 0.5 * math.cos(2 * math.pi * i / (n - 1)) for i in range(n)]
    w = [(v - mean) * h for v, h in zip(window, hann)]
    total = weighted = 0.0
    f = lo
    while f <= hi:
        coeff = 2.0 * math.cos(2.0 * math.pi * f / rate)
        s1 = s2 = 0.0
        for v in w:
            s1, s2 = v + coeff * s1 - s2, s1
        power = s1 * s1 + s2 * s2 - coeff * s1 * s2
        total += power
        weighted += power * f
        f += step
    return weighted / total if total > 0 else 0.0


def main():
    path = sys.argv[1]
    start = float(sys.argv[2]) if len(sys.argv) > 2 else 0.0
    end = float(sys.argv[3]) if len(sys.argv) > 3 else 1e9
    rate, x = mono_samples(path)
    factor = max(1, rate // 4410)
    x = decimate(x, factor)
    rate //= factor
    hop, size = rate // 10, rate // 5
    last = None
    t = start
    while t < end and int(t * rate) + size < len(x):
        i = int(t * rate)
        hz = centroid(x[i:i + size], rate)
        mark = ""
        if last and hz and hz < last * 0.93:
            mark = "  <- drop"
        print(f"{t:6.2f} {hz:7.1f}{mark}")
        if hz:
            last = hz
        t += hop / rate


if __name__ == "__main__":
    main()
