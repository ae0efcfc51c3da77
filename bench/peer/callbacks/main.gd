# 10,000 nodes, each with a per-frame callback.
extends "res://frame_clock.gd"

const Counter = preload("res://counter.gd")
var nodes := []


func _ready():
	workload = "callbacks"
	for i in sized(10000):
		var n := Node.new()
		n.set_script(Counter)
		add_child(n)
		nodes.append(n)


func check() -> int:
	var s := 0
	for n in nodes:
		s += n.calls
	return s
