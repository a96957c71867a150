#!/usr/bin/env python3
"""Reference fit for report_class_test.cpp, computed apart from the C++ code.

Run: python3 item_response_reference.py MATRIX
MATRIX has one line per run, one character per question: '1' right, '0'
wrong, '-' not asked. Printed: "item FITTED A C SE_A SE_C" per question (all
five on one line "item ..." in column order), "ability" with each run's
posterior mean, "loglik" with the maximised function.

The model is the report's: P(right | t) = 1 / (1 + exp(-(a t + c))), t from
the standard normal, a ~ N(1, 1) and c ~ N(0, 4^2) as penalties, a
question without spread left out. The ways differ from the C++ code where
they can: the quadrature nodes are the roots of the probabilists' Hermite
polynomial He_21 with the weights n! / (n^2 He_20(x)^2); the maximum is
found by Newton steps on the whole function from its gradient alone, the
Hessian taken by central differences of that gradient (the C++ code does EM
steps, then Newton steps with the Hessian by Louis' formula); the standard
errors from the inverse of that numerical Hessian.
"""
import math
import sys

NODES = 21
MEAN_A, SD_A, SD_C = 1.0, 1.0, 4.0


def he(n, x):
    p0, p1 = 1.0, x
    if n == 0:
        return p0
    for k in range(1, n):
        p0, p1 = p1, x * p1 - k * p0
    return p1


def nodes():
    xs = []
    grid = [-9 + i * 0.001 for i in range(18001)]
    prev = he(NODES, grid[0])
    for i in range(1, len(grid)):
        cur = he(NODES, grid[i])
        if (prev < 0) != (cur < 0):
            lo, hi = grid[i - 1], grid[i]
            for _ in range(200):
                mid = (lo + hi) / 2
                if (he(NODES, lo) < 0) == (he(NODES, mid) < 0):
                    lo = mid
                else:
                    hi = mid
            xs.append((lo + hi) / 2)
        prev = cur
    assert len(xs) == NODES, len(xs)
    ws = [math.factorial(NODES) / (NODES ** 2 * he(NODES - 1, x) ** 2) for x in xs]
    s = sum(ws)
    return xs, [w / s for w in ws]


XS, WS = nodes()


def read(path):
    rows = [line.strip() for line in open(path) if line.strip()]
    return [[None if c == '-' else int(c) for c in r] for r in rows]


def log_sigmoid(z):
    return -math.log1p(math.exp(-z)) if z > 0 else z - math.log1p(math.exp(z))


def posterior(run, cols, par):
    logs = []
    for t in XS:
        s = 0.0
        for j, col in enumerate(cols):
            v = run[col]
            if v is None:
                continue
            z = par[2 * j] * t + par[2 * j + 1]
            s += log_sigmoid(z if v else -z)
        logs.append(s)
    top = max(logs)
    w = [wq * math.exp(l - top) for wq, l in zip(WS, logs)]
    tot = sum(w)
    return [x / tot for x in w], top + math.log(tot)


def value(runs, cols, par):
    s = sum(WEIGHT[tuple(r)] * posterior(r, cols, par)[1] for r in runs)
    for j in range(len(cols)):
        s -= (par[2 * j] - MEAN_A) ** 2 / (2 * SD_A ** 2) + par[2 * j + 1] ** 2 / (2 * SD_C ** 2)
    return s


def gradient(runs, cols, par):
    g = [0.0] * len(par)
    for r in runs:
        w, _ = posterior(r, cols, par)
        w = [x * WEIGHT[tuple(r)] for x in w]
        for j, col in enumerate(cols):
            v = r[col]
            if v is None:
                continue
            a, c = par[2 * j], par[2 * j + 1]
            for wq, t in zip(w, XS):
                e = v - 1 / (1 + math.exp(-(a * t + c)))
                g[2 * j] += wq * e * t
                g[2 * j + 1] += wq * e
    for j in range(len(cols)):
        g[2 * j] -= (par[2 * j] - MEAN_A) / SD_A ** 2
        g[2 * j + 1] -= par[2 * j + 1] / SD_C ** 2
    return g


def hessian(runs, cols, par, h=1e-5):
    d = len(par)
    rows = []
    for i in range(d):
        up = list(par)
        dn = list(par)
        up[i] += h
        dn[i] -= h
        gu, gd = gradient(runs, cols, up), gradient(runs, cols, dn)
        rows.append([(x - y) / (2 * h) for x, y in zip(gu, gd)])
    return [[(rows[i][j] + rows[j][i]) / 2 for j in range(d)] for i in range(d)]


def inverse(m):
    d = len(m)
    a = [list(row) + [1.0 if i == j else 0.0 for j in range(d)] for i, row in enumerate(m)]
    for col in range(d):
        piv = max(range(col, d), key=lambda r: abs(a[r][col]))
        a[col], a[piv] = a[piv], a[col]
        p = a[col][col]
        a[col] = [x / p for x in a[col]]
        for r in range(d):
            if r != col and a[r][col] != 0:
                f = a[r][col]
                a[r] = [x - f * y for x, y in zip(a[r], a[col])]
    return [row[d:] for row in a]


def main():
    runs = read(sys.argv[1])
    k = len(runs[0])
    cols, par = [], []
    for q in range(k):
        vals = [r[q] for r in runs if r[q] is not None]
        if vals and 0 < sum(vals) < len(vals):
            cols.append(q)
            p = sum(vals) / len(vals)
            par += [1.0, math.log(p / (1 - p))]
    every = runs
    counts = {}
    for r in runs:
        counts[tuple(r)] = counts.get(tuple(r), 0) + 1
    runs = [list(k) for k in counts]
    weights = [counts[k] for k in counts]
    global WEIGHT
    WEIGHT = {tuple(r): w for r, w in zip(runs, weights)}
    # Newton steps, damped (Levenberg) where the Hessian is not negative
    # definite or the full step does not raise the function.
    now = value(runs, cols, par)
    for it in range(200):
        g = gradient(runs, cols, par)
        if max(abs(x) for x in g) < 1e-9:
            break
        hs = hessian(runs, cols, par)
        lam = 0.0
        while True:
            m = [[-hs[i][j] + (lam if i == j else 0.0) for j in range(len(g))] for i in range(len(g))]
            inv = inverse(m)
            step = [sum(inv[i][j] * g[j] for j in range(len(g))) for i in range(len(g))]
            big = max(abs(x) for x in step)
            if big > 2:
                step = [x * 2 / big for x in step]
            tried = [p + s for p, s in zip(par, step)]
            then = value(runs, cols, tried)
            if then > now or max(abs(x) for x in step) < 1e-12:
                break
            lam = 1e-3 if lam == 0 else lam * 10
        if then <= now:
            break
        par, now = tried, then
    cov = inverse([[-x for x in row] for row in hessian(runs, cols, par)])
    out = []
    for q in range(k):
        if q in cols:
            j = cols.index(q)
            out += [1, par[2 * j], par[2 * j + 1], math.sqrt(cov[2 * j][2 * j]), math.sqrt(cov[2 * j + 1][2 * j + 1])]
        else:
            out += [0, 0, 0, 0, 0]
    print("item " + " ".join(f"{x:.9f}" for x in out))
    ab = []
    for r in every:
        w, _ = posterior(r, cols, par)
        ab.append(sum(wq * t for wq, t in zip(w, XS)))
    print("ability " + " ".join(f"{x:.9f}" for x in ab))
    print(f"loglik {now:.9f}")


main()
