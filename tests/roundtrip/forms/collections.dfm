object CollectionsForm: TCollectionsForm
  Left = 10
  Top = 20
  Width = 400
  Height = 300
  Caption = 'Collections'
  object StatusBar1: TStatusBar
    Left = 0
    Top = 250
    Width = 400
    Height = 23
    Panels = <
      item
        Text = 'Ready'
        Width = 120
      end
      item
        Alignment = taCenter
        Width = 80
      end>
    SimplePanel = False
  end
  object ListView1: TListView
    Left = 8
    Top = 8
    Width = 300
    Height = 150
    Columns = <
      item
        Caption = 'Name'
        Width = 150
      end
      item
        Caption = 'Size'
      end>
    TabOrder = 0
    ViewStyle = vsReport
  end
  object HeaderControl1: THeaderControl
    Left = 8
    Top = 170
    Width = 300
    Height = 24
    Sections = <>
  end
end
