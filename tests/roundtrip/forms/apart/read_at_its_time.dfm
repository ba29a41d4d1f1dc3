object Form1: TForm1
  Left = 200
  Top = 120
  Width = 300
  Height = 120
  Caption = 'Now'
  object DateTimePicker1: TDateTimePicker
    Left = 8
    Top = 8
    Width = 160
    Height = 25
    Kind = dtkDateTime
    TabOrder = 0
  end
end
