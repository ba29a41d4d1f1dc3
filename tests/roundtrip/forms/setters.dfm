object Form1: TForm1
  Left = 200
  Top = 120
  Width = 480
  Height = 360
  Caption = 'Setters'
  Color = clBtnFace
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 464
    Height = 60
    Align = alTop
    TabOrder = 0
  end
  object Splitter1: TSplitter
    Left = 0
    Top = 60
    Width = 464
    Height = 4
    Cursor = crVSplit
    Align = alTop
  end
  object Panel2: TPanel
    Left = 0
    Top = 260
    Width = 464
    Height = 60
    Align = alBottom
    TabOrder = 1
  end
  object Splitter2: TSplitter
    Left = 0
    Top = 256
    Width = 464
    Height = 4
    Cursor = crVSplit
    Align = alBottom
    ResizeAnchor = akBottom
  end
  object Panel3: TPanel
    Left = 360
    Top = 64
    Width = 104
    Height = 192
    Align = alRight
    TabOrder = 2
  end
  object Splitter3: TSplitter
    Left = 355
    Top = 64
    Width = 5
    Height = 192
    Align = alRight
  end
  object TrackBar1: TTrackBar
    Left = 8
    Top = 70
    Width = 30
    Height = 150
    Max = 20
    Orientation = trVertical
    Position = 4
    TabOrder = 3
  end
  object TrackBar2: TTrackBar
    Left = 60
    Top = 70
    Width = 150
    Height = 30
    Orientation = trHorizontal
    TabOrder = 4
  end
  object Panel4: TPanel
    Left = 220
    Top = 70
    Width = 130
    Height = 180
    TabOrder = 5
    object RadioGroup1: TRadioGroup
      Left = 4
      Top = 4
      Width = 120
      Height = 60
      Caption = 'On a panel'
      Color = clBtnFace
      Items.Strings = (
        'One'
        'Two')
      ParentColor = False
      TabOrder = 0
    end
    object Panel5: TPanel
      Left = 4
      Top = 70
      Width = 120
      Height = 100
      Color = clBtnFace
      ParentColor = False
      TabOrder = 1
      object GroupBox1: TGroupBox
        Left = 4
        Top = 4
        Width = 110
        Height = 60
        Caption = 'Its colour'
        Color = clBtnFace
        ParentColor = False
        TabOrder = 0
      end
    end
  end
  object GroupBox2: TGroupBox
    Left = 60
    Top = 110
    Width = 150
    Height = 50
    Caption = 'On the form'
    Color = clBtnFace
    ParentColor = False
    TabOrder = 6
  end
end
