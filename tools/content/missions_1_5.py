# Missions 1 to 5 (Car Carrier, Shift, Harbour, Take-off, Gauntlet).


def levels():
    return []
