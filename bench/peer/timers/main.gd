# 10,000 repeating timers, each firing once a frame.
extends "res://frame_clock.gd"

const Tick = preload("res://tick.gd")
var timers := []


func _ready():
	workload = "timers"
	for i in sized(10000):
		var t := Timer.new()
		t.set_script(Tick)
		add_child(t)
		timers.append(t)


func check() -> int:
	var s := 0
	for t in timers:
		s += t.calls
	return s
