#!/usr/bin/env python3
"""Medians of a Google Benchmark JSON report, each with its ratio to the baseline its label names.

A case labelled "baseline=<benchmark name>" is printed with time(case) / time(baseline), both
medians of the same run; counters (such as the launch benchmarks' own) are printed as medians too.
"""
import json
import sys


def sort_key(name):
    # Group a case with its sizes in numeric order: BM_X/4096 before BM_X/65536.
    base, _, arg = name.partition("/")
    return (base, int(arg) if arg.isdigit() else 0, arg)


def main(path):
    with open(path) as f:
        report = json.load(f)
    medians, labels, counters, order = {}, {}, {}, []
    for run in report.get("benchmarks", []):
        name = run.get("run_name", run["name"])
        if run.get("label"):
            labels[name] = run["label"]
        if run.get("error_occurred"):
            medians.setdefault(name, None)
            labels[name] = "error: " + run.get("error_message", "")
            if name not in order:
                order.append(name)
            continue
        is_median = run.get("aggregate_name") == "median"
        is_single = run.get("run_type") == "iteration" and name not in medians
        if is_median or is_single:
            if name not in order:
                order.append(name)
            scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[run.get("time_unit", "ns")]
            medians[name] = run["real_time"] * scale
            counters[name] = {k: v for k, v in run.items() if k.startswith("x_") or k.endswith(("_ms", "_us", "_percent"))}
    width = max((len(n) for n in order), default=10)
    for name in sorted(order, key=sort_key):
        t = medians.get(name)
        if t is None:
            print(f"{name:<{width}}  {labels.get(name, '')}")
            continue
        line = f"{name:<{width}}  {t / 1e6:10.3f} ms" if t >= 1e7 else f"{name:<{width}}  {t / 1e3:10.3f} us"
        label = labels.get(name, "")
        if label.startswith("baseline="):
            base = label[len("baseline="):]
            if medians.get(base):
                line += f"   {t / medians[base]:6.2f}x {base}"
        for k, v in sorted(counters.get(name, {}).items()):
            line += f"   {k}={v:.3f}"
        print(line)


if __name__ == "__main__":
    main(sys.argv[1])
