# Counts bodies entering and leaving its volume.
extends Area

var events := 0


func _ready():
	connect("body_entered", self, "_on_body")
	connect("body_exited", self, "_on_body")


func _on_body(_body):
	events += 1
