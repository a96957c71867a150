#!/usr/bin/env python3
"""Reference figures for item_stats_test.cpp, computed apart from the C++ code.

Run: python3 tests/tutor_course/item_stats_reference.py
It prints the rows of the test's tables. The methods differ from the C++ ones
where they can: Python's statistics module for means, sample variances and
correlations; NormalDist for the 97.5 % normal quantile; the F distribution
function by Simpson integration of the beta density
(a table check: F(0.95; 1, 30) = 4.17, F(0.5; 5, 10) = 0.932) (the C++ code uses a
continued fraction), inverted by bisection on x.
"""
import math
import statistics as st

# 25 runs x 7 questions ('1' right, '0' wrong, '-' not asked). Question 6 is
# right in every run (no spread), question 7 is right mostly in weak runs.
MAIN = [
    "1111110", "1101110", "1111010", "1110110", "1111010",
    "1111110", "1111010", "1100010", "1011110", "1111011",
    "1101010", "1110011", "1101010", "1100011", "1000011",
    "1111011", "0000011", "1000011", "1100011", "0000011",
    "1000011", "0000011", "0000011", "0000011", "1000010",
]
# Runs through branches: questions 1 and 4 asked in every run, question 2 in
# three runs, question 3 in one.
BRANCHES = ["11-1", "10-0", "0-11", "1--0", "01-1", "0--0"]
ONE_RUN = ["1011"]

Z = st.NormalDist().inv_cdf(0.975)


def f_cdf(x, d1, d2, steps=20000):
    # I_t(a, b) with t = d1 x / (d1 x + d2), by Simpson's rule over the beta
    # density; for a < 1 the substitution u = w^(1/a) takes away its pole at
    # 0: the integral of u^(a-1) (1-u)^(b-1) over [0, t] is that of
    # (1/a) (1 - w^(1/a))^(b-1) over [0, t^a].
    a, b = d1 / 2, d2 / 2
    t = d1 * x / (d1 * x + d2)
    ln_b = math.lgamma(a) + math.lgamma(b) - math.lgamma(a + b)
    if a < 1:
        top = t ** a
        def g(w):
            return (1 - w ** (1 / a)) ** (b - 1) / a
    else:
        top = t
        def g(u):
            return u ** (a - 1) * (1 - u) ** (b - 1)
    h = top / steps
    s = g(0) + g(top)
    for i in range(1, steps):
        s += (4 if i % 2 else 2) * g(i * h)
    return s * h / 3 / math.exp(ln_b)


def f_quantile(p, d1, d2):
    lo, hi = 0.0, 50.0
    for _ in range(80):
        mid = (lo + hi) / 2
        if f_cdf(mid, d1, d2) < p:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def report(name, table):
    runs = [[None if c == '-' else int(c) for c in row] for row in table]
    k_all = len(runs[0])
    scores = [sum(v for v in r if v is not None) for r in runs]
    print(f"{name}: runs {len(runs)} mean {st.mean(scores):.6f} median {st.median(scores):.6f}",
          f"sd {st.stdev(scores):.6f}" if len(scores) > 1 else "sd none",
          f"min {min(scores)} max {max(scores)}")
    for q in range(k_all):
        asked = [(r[q], s - r[q]) for r, s in zip(runs, scores) if r[q] is not None]
        n = len(asked)
        right = sum(x for x, _ in asked)
        p = right / n
        c = (p + Z * Z / (2 * n)) / (1 + Z * Z / n)
        h = Z / (1 + Z * Z / n) * math.sqrt(p * (1 - p) / n + Z * Z / (4 * n * n))
        line = f"  q{q + 1}: n {n} right {right} facility {p:.6f} wilson {max(0, c - h):.6f} {min(1, c + h):.6f}"
        xs = [x for x, _ in asked]
        ys = [y for _, y in asked]
        if n >= 2 and len(set(xs)) > 1 and len(set(ys)) > 1:
            r = st.correlation(xs, ys)
            line += f" r {r:.6f}"
            if n > 3:
                z = 0.5 * math.log((1 + r) / (1 - r))
                e = Z / math.sqrt(n - 3)
                line += f" fisher {math.tanh(z - e):.6f} {math.tanh(z + e):.6f}"
        else:
            line += " r none"
        print(line)
    common = [q for q in range(k_all) if all(r[q] is not None for r in runs)]
    # A common question every run answered alike is left out of alpha.
    constant = [q for q in common if len(set(r[q] for r in runs)) == 1]
    common = [q for q in common if q not in constant]
    print(f"  constant {[q + 1 for q in constant]}")
    k, n = len(common), len(runs)
    if n >= 2 and k >= 2:
        totals = [sum(r[q] for q in common) for r in runs]
        item_var = sum(st.variance([r[q] for r in runs]) for q in common)
        alpha = k / (k - 1) * (1 - item_var / st.variance(totals))
        d1, d2 = n - 1, (n - 1) * (k - 1)
        lo = 1 - (1 - alpha) * f_quantile(0.975, d1, d2)
        hi = 1 - (1 - alpha) * f_quantile(0.025, d1, d2)
        sem = st.stdev(totals) * math.sqrt(1 - alpha) if 0 <= alpha <= 1 else None
        print(f"  common {k} alpha {alpha:.6f} feldt {lo:.6f} {hi:.6f}",
              f"sem {sem:.6f}" if sem is not None else "sem none")
    else:
        print(f"  common {k} alpha none")


report("main", MAIN)
report("branches", BRANCHES)
# The F quantiles themselves, for the distribution test.
for p, d1, d2 in [(0.975, 24, 144), (0.025, 24, 144), (0.5, 5, 10), (0.95, 1, 30)]:
    print(f"F {p} {d1} {d2}: {f_quantile(p, d1, d2):.6f}")
# One run: only the facility (sd, correlation, alpha need two runs or more).
runs = ONE_RUN[0]
print("one run: score", sum(int(c) for c in runs))
