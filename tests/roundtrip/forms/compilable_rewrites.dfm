object Form1: TForm1
  Left = 100
  Top = 100
  Caption = 'Rewrites '#169' 2026'
  ClientHeight = 150
  ClientWidth = 320
  Constraints.MinHeight = 260
  Ctl3D = False
  OldCreateOrder = False
  object GroupBox1: TGroupBox
    Left = 8
    Top = 8
    Width = 200
    Height = 76
    Caption = 'Choice'
    ClientHeight = 58
    ClientWidth = 196
    TabOrder = 3
    object RadioGroup1: TRadioGroup
      Left = 4
      Top = 4
      Width = 180
      Height = 50
      ItemIndex = 1
      Items.Strings = (
        'First'
        'Second')
      TabOrder = 0
    end
  end
  object Edit1: TEdit
    Left = 8
    Top = 90
    Width = 100
    Height = 21
    DesignSize = (
      100
      21)
    TabOrder = 2
  end
  object Edit2: TEdit
    Left = 8
    Top = 120
    Width = 100
    Height = 21
    TabOrder = 1
  end
  object ListBox1: TListBox
    Left = 220
    Top = 8
    Width = 90
    Height = 60
    Items.Strings = (
      'caf'#233
      'x')
    TabOrder = 0
  end
  object Timer1: TTimer
    Left = 240
    Top = 100
  end
end
