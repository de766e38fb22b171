def build(sounds):
    raise SystemExit("not yet")
